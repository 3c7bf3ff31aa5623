#pragma once

#include <string_view>

namespace quorvane::diagnostics {

// Debug entries are for the system's log only: no file log, no standard error.
enum class LogLevel { debug, notice, error };

// The system's log, where every application log entry goes with its subsystem,
// category and level: the systemd journal, or standard error where no journal
// is reachable. Thread-safe.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual bool isEnabled(LogLevel level) const = 0;
    virtual void write(LogLevel level, std::string_view subsystem, std::string_view category,
                       std::string_view message) = 0;
};

}  // namespace quorvane::diagnostics
