#include "app/diagnostics/journal_log.hpp"

#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <string>

namespace quorvane::diagnostics {

JournalLog::JournalLog(std::shared_ptr<SystemLog> fallback, const char* socket)
    : fallback_(std::move(fallback)), reachable_(::access(socket, W_OK) == 0) {}

void JournalLog::write(LogLevel level, std::string_view subsystem, std::string_view category,
                       std::string_view message) {
    if (!reachable_) {
        if (fallback_ && fallback_->isEnabled(level)) fallback_->write(level, subsystem, category, message);
        return;
    }
    const int priority = level == LogLevel::error ? 3 : level == LogLevel::notice ? 5 : 7;
    const std::string messageField = "MESSAGE=" + std::string(message);
    const std::string priorityField = "PRIORITY=" + std::to_string(priority);
    const std::string subsystemField = "QUORVANE_SUBSYSTEM=" + std::string(subsystem);
    const std::string categoryField = "QUORVANE_CATEGORY=" + std::string(category);
    // sd_journal_sendv takes each field whole, so a message may hold any bytes.
    const struct iovec fields[] = {
        {const_cast<char*>(messageField.data()), messageField.size()},
        {const_cast<char*>(priorityField.data()), priorityField.size()},
        {const_cast<char*>(subsystemField.data()), subsystemField.size()},
        {const_cast<char*>(categoryField.data()), categoryField.size()},
        {const_cast<char*>("SYSLOG_IDENTIFIER=Quorvane"), 26},
    };
    if (sd_journal_sendv(fields, 5) < 0 && fallback_ && fallback_->isEnabled(level)) {
        fallback_->write(level, subsystem, category, message);
    }
}

}  // namespace quorvane::diagnostics
