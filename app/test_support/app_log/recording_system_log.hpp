#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostics/system_log.hpp"
#include "test_support/logging/recorded_entries.hpp"

namespace quorvane::diagnostics {

struct RecordedLogEntry {
    LogLevel level;
    std::string subsystem;
    std::string category;
    std::string message;
};

// A system log that keeps its entries, with levels that can be switched off.
class RecordingSystemLog : public SystemLog, public test_support::RecordedEntries<RecordedLogEntry> {
public:
    using Entry = RecordedLogEntry;

    bool isEnabled(LogLevel level) const override {
        std::lock_guard lock(mutex_);
        return !disabled_.contains(level);
    }
    void write(LogLevel level, std::string_view subsystem, std::string_view category,
               std::string_view message) override {
        keep({level, std::string(subsystem), std::string(category), std::string(message)});
    }

    void disable(LogLevel level) {
        std::lock_guard lock(mutex_);
        disabled_.insert(level);
    }

private:
    mutable std::mutex mutex_;
    std::set<LogLevel> disabled_;
};

}  // namespace quorvane::diagnostics
