#include "app/postprocess/export_log.hpp"

#include <string>
#include <string_view>

#include "app/diagnostics/repeat_limiter.hpp"
#include "platform/audio/ffmpeg_log.hpp"

namespace quorvane::postprocess {

const diagnostics::AppLog& exportLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::exportAudio);
    return value;
}

namespace {

// What FFmpeg warns of for every segment file the recorder writes, and which
// changes nothing: a length guessed from the bit rate is exact for PCM, and the
// "peak" chunk libsndfile adds is skipped.
bool routine(std::string_view line) {
    return line.find("Estimating duration from bitrate") != std::string_view::npos ||
           line.find("skipping CAF chunk") != std::string_view::npos;
}

}  // namespace

void routeFfmpegLogToAppLog() {
    platform::audio::routeFfmpegLog([](bool warning, std::string_view line) {
        static const diagnostics::AppLog log(diagnostics::logCategory::ffmpeg);
        // FFmpeg repeats itself per packet: one damaged file would otherwise fill the log.
        static diagnostics::RepeatLimiter repeats;
        const auto said = repeats.admit(line);
        if (said.leftOutBefore > 0) {
            log.debug({"left out ", diagnostics::publicValue(said.leftOutBefore), " more lines like: ",
                       diagnostics::publicValue(diagnostics::RepeatLimiter::kindOf(line))});
        }
        if (said.level == diagnostics::RepeatLimiter::Level::leftOut) return;
        const diagnostics::LogMessage message{diagnostics::publicValue(std::string(line))};
        if (warning && said.level == diagnostics::RepeatLimiter::Level::asIs && !routine(line)) {
            log.notice(message);
        } else {
            log.debug(message);
        }
    });
}

}  // namespace quorvane::postprocess
