#include "app/transcription/tests/transcription_log.hpp"

namespace quorvane::transcription::testing_support {

std::shared_ptr<diagnostics::RecordingSystemLog> recordedLog() {
    static const auto log = [] {
        auto value = std::make_shared<diagnostics::RecordingSystemLog>();
        diagnostics::SystemLog::setStandard(value);
        return value;
    }();
    return log;
}

namespace {
const bool recordingBeforeMain = (recordedLog(), true);
}  // namespace

std::vector<std::string> transcriptionLines() {
    std::vector<std::string> lines;
    for (const auto& entry : recordedLog()->entries()) {
        if (entry.category == "transcription") lines.push_back(entry.message);
    }
    return lines;
}

}  // namespace quorvane::transcription::testing_support
