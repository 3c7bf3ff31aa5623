#include "app/test_support/app_log/app_log_lines.hpp"

#include <algorithm>

#include "app/test_support/app_log/recorded_app_log.hpp"

namespace test_support {

using quorvane::diagnostics::LogLevel;

AppLogLines::AppLogLines() : start_(recordedAppLog()->entries().size()) {}

AppLogLines::AppLogLines(std::string category)
    : category_(std::move(category)), start_(recordedAppLog()->entries().size()) {}

std::vector<AppLogLines::Entry> AppLogLines::entries() const {
    std::vector<Entry> result;
    const auto all = recordedAppLog()->entries();
    for (std::size_t i = start_; i < all.size(); ++i) {
        if (category_ && all[i].category != *category_) continue;
        result.emplace_back(all[i].level, all[i].message);
    }
    return result;
}

std::vector<std::string> AppLogLines::lines() const {
    std::vector<std::string> result;
    for (const auto& [level, message] : entries()) {
        result.push_back((level == LogLevel::debug    ? "debug: "
                          : level == LogLevel::notice ? "notice: "
                                                      : "error: ") +
                         message);
    }
    return result;
}

std::vector<std::string> AppLogLines::messages() const {
    std::vector<std::string> result;
    for (auto& entry : entries()) result.push_back(std::move(entry.second));
    return result;
}

bool AppLogLines::contains(const std::string& line) const {
    const auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

std::size_t AppLogLines::countStartingWith(const std::string& prefix) const {
    const auto all = lines();
    return std::size_t(std::count_if(all.begin(), all.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

void AppLogLines::clear() { start_ = recordedAppLog()->entries().size(); }

std::vector<std::string> AppLogLines::takeMessages() {
    // One snapshot, so an entry logged meanwhile is neither lost nor read twice.
    const auto all = recordedAppLog()->entries();
    std::vector<std::string> result;
    for (std::size_t i = start_; i < all.size(); ++i) {
        if (!category_ || all[i].category == *category_) result.push_back(all[i].message);
    }
    start_ = all.size();
    return result;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace test_support
