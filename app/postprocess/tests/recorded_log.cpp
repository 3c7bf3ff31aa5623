#include "app/postprocess/tests/recorded_log.hpp"

#include <memory>

#include "app/diagnostics/tests/recording_system_log.hpp"

namespace quorvane::postprocess::fixtures {

namespace {

std::shared_ptr<diagnostics::RecordingSystemLog> installed() {
    static const auto log = [] {
        auto value = std::make_shared<diagnostics::RecordingSystemLog>();
        diagnostics::SystemLog::setStandard(value);
        return value;
    }();
    return log;
}

// Before main: the exporter's log is made on first use and keeps the sink it found.
const bool installedBeforeTests = (installed(), true);

}  // namespace

std::vector<std::string> takeLogMessages() {
    static std::size_t seen = 0;
    auto messages = installed()->messages();
    std::vector<std::string> fresh(messages.begin() + static_cast<std::ptrdiff_t>(seen), messages.end());
    seen = messages.size();
    return fresh;
}

}  // namespace quorvane::postprocess::fixtures
