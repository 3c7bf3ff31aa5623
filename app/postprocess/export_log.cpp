#include "app/postprocess/export_log.hpp"

#include <string>

#include "platform/audio/ffmpeg_log.hpp"

namespace quorvane::postprocess {

const diagnostics::AppLog& exportLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::exportAudio);
    return value;
}

void routeFfmpegLogToAppLog() {
    platform::audio::routeFfmpegLog([](bool warning, std::string_view line) {
        static const diagnostics::AppLog log(diagnostics::logCategory::ffmpeg);
        const diagnostics::LogMessage message{diagnostics::publicValue(std::string(line))};
        if (warning) {
            log.notice(message);
        } else {
            log.debug(message);
        }
    });
}

}  // namespace quorvane::postprocess
