// A system log that keeps its entries, installed for the lifetime of the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "test_support/logging/recorded_entries.hpp"

namespace kestrune::testing {

struct RecordedLogEntry {
    std::string subsystem, category;
    SystemLog::Type type;
    std::string message;
};

class RecordingSystemLog : public SystemLog, public test_support::RecordedEntries<RecordedLogEntry> {
public:
    using Entry = RecordedLogEntry;

    bool isEnabled(const std::string&, const std::string&, Type) const override { return true; }
    void write(const std::string& subsystem, const std::string& category, Type type,
               std::string_view message) override {
        keep({subsystem, category, type, std::string(message)});
    }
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
