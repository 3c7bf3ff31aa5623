#include "kestrune/shared/app_logger.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

#include <systemd/sd-journal.h>

namespace kestrune {
namespace {

class JournalSystemLog : public SystemLog {
public:
    bool isEnabled(const std::string&, const std::string&, Type) const override { return true; }

    void write(const std::string& subsystem, const std::string& category, Type type,
               std::string_view message) override {
        // The message is always an argument, never a format.
        sd_journal_send("MESSAGE=%.*s", static_cast<int>(message.size()), message.data(),
                        "PRIORITY=%d", priority(type), "SYSLOG_IDENTIFIER=%s", subsystem.c_str(),
                        "KESTRUNE_CATEGORY=%s", category.c_str(), nullptr);
    }

private:
    static int priority(Type type) {
        switch (type) {
        case Type::debug: return LOG_DEBUG;
        case Type::info: return LOG_INFO;
        case Type::defaultType: return LOG_NOTICE;
        case Type::error: return LOG_ERR;
        case Type::fault: return LOG_CRIT;
        }
        return LOG_NOTICE;
    }
};

struct ProcessState {
    std::mutex lock;
    AppLogger::Configuration configuration;
    std::string defaultSubsystem = "com.ambrevo";
    std::shared_ptr<SystemLog> systemLog = std::make_shared<JournalSystemLog>();
};

ProcessState& state() {
    static ProcessState instance;
    return instance;
}

// One write call of the whole line; 0, or the error number when it fails.
int writeToStandardError(const std::string& line) {
    return ::write(STDERR_FILENO, line.data(), line.size()) >= 0 ? 0 : errno;
}

void printToStandardOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

std::optional<AppLogger::Level> AppLogger::level(int rawValue) {
    if (rawValue < 0 || rawValue > 5) return std::nullopt;
    return static_cast<Level>(rawValue);
}

SystemLog::Type AppLogger::systemLogType(Level level) {
    switch (level) {
    case Level::debug: return SystemLog::Type::debug;
    case Level::info: return SystemLog::Type::info;
    case Level::notice: return SystemLog::Type::defaultType;
    case Level::warning:
    case Level::error: return SystemLog::Type::error;
    case Level::fault: return SystemLog::Type::fault;
    }
    return SystemLog::Type::defaultType;
}

std::string_view AppLogger::levelName(Level level) {
    switch (level) {
    case Level::debug: return "DEBUG";
    case Level::info: return "INFO";
    case Level::notice: return "NOTICE";
    case Level::warning: return "WARN";
    case Level::error: return "ERROR";
    case Level::fault: return "FAULT";
    }
    return "NOTICE";
}

AppLogger::AppLogger(std::string category)
    : subsystem_(defaultSubsystem()), category_(std::move(category)) {}

AppLogger::AppLogger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

std::string AppLogger::defaultSubsystem() {
    std::lock_guard guard(state().lock);
    return state().defaultSubsystem;
}

void AppLogger::setDefaultSubsystem(std::string subsystem) {
    std::lock_guard guard(state().lock);
    state().defaultSubsystem = std::move(subsystem);
}

AppLogger::Level AppLogger::minimumLevel() {
    std::lock_guard guard(state().lock);
    return state().configuration.minimumLevel;
}

void AppLogger::setMinimumLevel(Level level) {
    std::lock_guard guard(state().lock);
    state().configuration.minimumLevel = level;
}

bool AppLogger::mirrorsToConsole() {
    std::lock_guard guard(state().lock);
    return state().configuration.mirrorsToConsole;
}

void AppLogger::setMirrorsToConsole(bool mirrors) {
    std::lock_guard guard(state().lock);
    state().configuration.mirrorsToConsole = mirrors;
}

std::shared_ptr<SystemLog> AppLogger::setSystemLog(std::shared_ptr<SystemLog> systemLog) {
    std::lock_guard guard(state().lock);
    std::swap(state().systemLog, systemLog);
    return systemLog;
}

std::string AppLogger::consoleLine(Level level, std::string_view category, std::string_view message,
                                   std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = time.time_since_epoch();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch)));
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    if (millis < 0) millis += 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));

    std::string line;
    line.reserve(message.size() + category.size() + 40);
    line += "[";
    line += clock;
    line += "] [";
    line += levelName(level);
    line += "] [Kestrune.";
    line += category;
    line += "] ";
    line += message;
    line += "\n";
    return line;
}

void AppLogger::log(Level level, std::string_view message) const {
    Configuration configuration;
    std::shared_ptr<SystemLog> systemLog;
    {
        std::lock_guard guard(state().lock);
        configuration = state().configuration;
        systemLog = state().systemLog;
    }
    const bool mirror = level >= configuration.minimumLevel && configuration.mirrorsToConsole &&
                        level >= Level::warning;
    if (level < configuration.minimumLevel) return;

    const auto type = systemLogType(level);
    if (systemLog && systemLog->isEnabled(subsystem_, category_, type)) {
        systemLog->write(subsystem_, category_, type, message);
    }
    if (mirror) {
        const auto line = consoleLine(level, category_, message, std::chrono::system_clock::now());
        if (const int failure = writeToStandardError(line)) {
            printToStandardOutput(std::string("Failed to write to stderr: ") + std::strerror(failure) + "\n");
        }
    }
}

LogConsole& LogConsole::shared() {
    static LogConsole instance;
    return instance;
}

void LogConsole::write(AppLogger::Level level, std::string_view category, std::string_view message) {
    static std::mutex serial;
    std::lock_guard guard(serial);
    const auto line = AppLogger::consoleLine(level, category, message, std::chrono::system_clock::now());
    if (const int failure = writeToStandardError(line)) {
        printToStandardOutput(std::string("Fatal: Failed to write to standard error. Underlying error: ") +
                              std::strerror(failure) + "\n");
    }
}

}  // namespace kestrune
