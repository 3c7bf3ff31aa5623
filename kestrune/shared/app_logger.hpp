// Kestrune's logger: one per logging type, tagged with a category (as a rule the type's name).
//
//   static const kestrune::AppLogger logger("ModelRegistry");
//   logger.warning("Invalid HTTP proxy URL: " + value);
//
// Messages at or above the process-wide minimum level go to the system log under the logger's
// subsystem and category; warnings, errors and faults are also mirrored to standard error as
// "[HH:mm:ss.SSS] [WARN] [Kestrune.<category>] message".
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

// The system log behind every logger; journald unless a test installs its own.
class SystemLog {
public:
    enum class Type { debug, info, defaultType, error, fault };

    virtual ~SystemLog() = default;
    virtual bool isEnabled(const std::string& subsystem, const std::string& category, Type type) const = 0;
    virtual void write(const std::string& subsystem, const std::string& category, Type type,
                       std::string_view message) = 0;
};

class AppLogger {
public:
    enum class Level : int { debug = 0, info = 1, notice = 2, warning = 3, error = 4, fault = 5 };

    struct Configuration {
        Level minimumLevel = Level::debug;
        bool mirrorsToConsole = true;
        bool operator==(const Configuration&) const = default;
    };

    // No level for any raw value outside 0...5.
    static std::optional<Level> level(int rawValue);
    static SystemLog::Type systemLogType(Level level);
    // "DEBUG", "INFO", "NOTICE", "WARN", "ERROR", "FAULT".
    static std::string_view levelName(Level level);

    // Uses the default subsystem as it is at this moment.
    explicit AppLogger(std::string category);
    AppLogger(std::string subsystem, std::string category);

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

    void debug(std::string_view message) const { log(Level::debug, message); }
    void info(std::string_view message) const { log(Level::info, message); }
    void notice(std::string_view message) const { log(Level::notice, message); }
    void warning(std::string_view message) const { log(Level::warning, message); }
    void error(std::string_view message) const { log(Level::error, message); }
    void fault(std::string_view message) const { log(Level::fault, message); }

    static std::string defaultSubsystem();
    static void setDefaultSubsystem(std::string subsystem);
    static Level minimumLevel();
    static void setMinimumLevel(Level level);
    static bool mirrorsToConsole();
    static void setMirrorsToConsole(bool mirrors);

    // Replaces the process-wide system log; returns the previous one. For hosts and tests.
    static std::shared_ptr<SystemLog> setSystemLog(std::shared_ptr<SystemLog> systemLog);

    // The mirrored line, line feed included; the time is shown in the local time zone.
    static std::string consoleLine(Level level, std::string_view category, std::string_view message,
                                   std::chrono::system_clock::time_point time);

private:
    void log(Level level, std::string_view message) const;

    std::string subsystem_;
    std::string category_;
};

// Writes console lines one at a time, for code that wants the mirror's format without a logger.
class LogConsole {
public:
    static LogConsole& shared();
    void write(AppLogger::Level level, std::string_view category, std::string_view message);

private:
    LogConsole() = default;
};

}  // namespace kestrune
