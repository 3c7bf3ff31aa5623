// A system log that keeps its entries, installed for the lifetime of the object.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"

namespace kestrune::testing {

class RecordingSystemLog : public SystemLog {
public:
    struct Entry {
        std::string subsystem, category;
        Type type;
        std::string message;
    };

    bool isEnabled(const std::string&, const std::string&, Type) const override { return true; }
    void write(const std::string& subsystem, const std::string& category, Type type,
               std::string_view message) override {
        std::lock_guard guard(lock_);
        entries_.push_back({subsystem, category, type, std::string(message)});
    }
    std::vector<Entry> entries() const {
        std::lock_guard guard(lock_);
        return entries_;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : entries()) texts.push_back(entry.message);
        return texts;
    }

private:
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

// Installs a recording log and quiet console settings; restores everything on destruction.
class CapturedLog {
public:
    CapturedLog() : log_(std::make_shared<RecordingSystemLog>()), previous_(AppLogger::setSystemLog(log_)) {
        previousMinimum_ = AppLogger::minimumLevel();
        previousMirror_ = AppLogger::mirrorsToConsole();
        AppLogger::setMirrorsToConsole(false);
    }
    ~CapturedLog() {
        AppLogger::setSystemLog(previous_);
        AppLogger::setMinimumLevel(previousMinimum_);
        AppLogger::setMirrorsToConsole(previousMirror_);
    }
    RecordingSystemLog& log() { return *log_; }

private:
    std::shared_ptr<RecordingSystemLog> log_;
    std::shared_ptr<SystemLog> previous_;
    AppLogger::Level previousMinimum_;
    bool previousMirror_;
};

}  // namespace kestrune::testing
