#include "app/capture/tests/log_recorder.hpp"

#include "app/diagnostics/system_log.hpp"

#include <cstdlib>

namespace quorvane::capture {
namespace {

class RecordingLog : public diagnostics::SystemLog {
public:
    bool isEnabled(diagnostics::LogLevel) const override { return true; }
    void write(diagnostics::LogLevel level, std::string_view, std::string_view category,
               std::string_view message) override {
        if (category != "capture") return;
        std::lock_guard lock(mutex);
        if (!recording) return;
        lines.push_back((level == diagnostics::LogLevel::notice ? "notice: " : "error: ") + std::string(message));
    }

    std::mutex mutex;
    bool recording = false;
    std::vector<std::string> lines;
};

const std::shared_ptr<RecordingLog>& recordingLog() {
    static const auto log = std::make_shared<RecordingLog>();
    return log;
}

// Before main: no file log in the user's folders, every entry to the recording log.
const bool installed = [] {
    setenv("XCTestConfigurationFilePath", "", 1);
    diagnostics::SystemLog::setStandard(recordingLog());
    return true;
}();

}  // namespace

LogRecorder::LogRecorder() {
    auto& log = *recordingLog();
    std::lock_guard lock(log.mutex);
    log.lines.clear();
    log.recording = true;
}

LogRecorder::~LogRecorder() {
    auto& log = *recordingLog();
    std::lock_guard lock(log.mutex);
    log.recording = false;
    log.lines.clear();
}

std::vector<std::string> LogRecorder::lines() const {
    auto& log = *recordingLog();
    std::lock_guard lock(log.mutex);
    return log.lines;
}

}  // namespace quorvane::capture
