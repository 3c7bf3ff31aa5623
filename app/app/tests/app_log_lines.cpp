#include "app/app/tests/app_log_lines.hpp"

#include <algorithm>
#include <memory>

#include "app/diagnostics/tests/recording_system_log.hpp"

namespace quorvane::app::testing_support {
namespace {

std::shared_ptr<diagnostics::RecordingSystemLog> recorder() {
    static const auto log = [] {
        auto value = std::make_shared<diagnostics::RecordingSystemLog>();
        diagnostics::SystemLog::setStandard(value);
        return value;
    }();
    return log;
}

const bool installedBeforeMain = (recorder(), true);

}  // namespace

AppLogLines::AppLogLines(std::string_view category) : category_(category), start_(recorder()->entries().size()) {}

std::vector<std::string> AppLogLines::lines() const {
    std::vector<std::string> result;
    const auto entries = recorder()->entries();
    for (std::size_t i = start_; i < entries.size(); ++i) {
        if (entries[i].category != category_) continue;
        const char* level = entries[i].level == diagnostics::LogLevel::notice ? "notice: " : "error: ";
        result.push_back(level + entries[i].message);
    }
    return result;
}

bool AppLogLines::contains(const std::string& line) const {
    const auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace quorvane::app::testing_support
