#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostics/system_log.hpp"

namespace quorvane::diagnostics {

// A system log that keeps its entries, with levels that can be switched off.
class RecordingSystemLog : public SystemLog {
public:
    struct Entry {
        LogLevel level;
        std::string subsystem;
        std::string category;
        std::string message;
    };

    bool isEnabled(LogLevel level) const override {
        std::lock_guard lock(mutex_);
        return !disabled_.contains(level);
    }
    void write(LogLevel level, std::string_view subsystem, std::string_view category,
               std::string_view message) override {
        std::lock_guard lock(mutex_);
        entries_.push_back({level, std::string(subsystem), std::string(category), std::string(message)});
    }

    void disable(LogLevel level) {
        std::lock_guard lock(mutex_);
        disabled_.insert(level);
    }
    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : entries()) texts.push_back(entry.message);
        return texts;
    }

private:
    mutable std::mutex mutex_;
    std::set<LogLevel> disabled_;
    std::vector<Entry> entries_;
};

}  // namespace quorvane::diagnostics
