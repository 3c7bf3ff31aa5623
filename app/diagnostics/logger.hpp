#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/diagnostics/system_log.hpp"

namespace quorvane::diagnostics {

// The handle of one subsystem and category on a system log.
class Logger {
public:
    Logger(std::shared_ptr<SystemLog> log, std::string_view subsystem, std::string_view category);
    bool isEnabled(LogLevel level) const { return log_ && log_->isEnabled(level); }
    void write(LogLevel level, std::string_view message) const {
        if (log_) log_->write(level, subsystem_, category_, message);
    }

private:
    std::shared_ptr<SystemLog> log_;
    std::string subsystem_;
    std::string category_;
};

}  // namespace quorvane::diagnostics
