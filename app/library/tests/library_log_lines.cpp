#include "app/library/tests/library_log_lines.hpp"

#include <memory>

#include "app/diagnostics/tests/recording_system_log.hpp"

namespace quorvane::library::testing_support {

namespace {

// Installed during static initialisation, before the first log is made.
const std::shared_ptr<diagnostics::RecordingSystemLog> recorder = [] {
    auto log = std::make_shared<diagnostics::RecordingSystemLog>();
    diagnostics::SystemLog::setStandard(log);
    return log;
}();

}  // namespace

LibraryLogLines::LibraryLogLines() : start_(recorder->entries().size()) {}

void LibraryLogLines::clear() { start_ = recorder->entries().size(); }

std::vector<LogLine> LibraryLogLines::lines() const {
    std::vector<LogLine> result;
    const auto entries = recorder->entries();
    for (std::size_t i = start_; i < entries.size(); ++i) {
        if (entries[i].category == "library") result.emplace_back(entries[i].level, entries[i].message);
    }
    return result;
}

}  // namespace quorvane::library::testing_support
