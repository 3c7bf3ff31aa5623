#include "app/diagnostics/app_log.hpp"

#include "app/diagnostics/standard_system_log.hpp"

#include <chrono>

namespace quorvane::diagnostics {

AppLog::AppLog(std::string_view category) : AppLog(category, standardSystemLog(), FileLog::shared()) {}

AppLog::AppLog(std::string_view category, std::shared_ptr<SystemLog> systemLog, std::shared_ptr<FileLog> file)
    : logger_(std::move(systemLog), subsystem, category), category_(category), file_(std::move(file)) {}

void AppLog::write(LogLevel level, const LogMessage& message) const {
    if (logger_.isEnabled(level)) logger_.write(level, message.text());
    if (!file_ || level == LogLevel::debug) return;
    file_->append(level == LogLevel::error ? "error" : "notice", category_, message.text(),
                  std::chrono::system_clock::now());
}

}  // namespace quorvane::diagnostics
