#include "tarvenic/core/logging.hpp"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace tarvenic {

namespace {

// Linux has no bundle identifier; the package's own subsystem name stands in.
constexpr const char* kSubsystem = "com.vantrel.tarvenic";
constexpr const char* kCategory = "Vantrel";

const char* typeName(Logging::OSLogType type) {
    switch (type) {
        case Logging::OSLogType::debug: return "debug";
        case Logging::OSLogType::info: return "info";
        case Logging::OSLogType::error: return "error";
        case Logging::OSLogType::fault: return "fault";
        case Logging::OSLogType::defaultType: return "default";
    }
    return "default";
}

}  // namespace

Logging::Logging() : subsystem_(kSubsystem) {}

Logging& Logging::shared() {
    static Logging instance;
    return instance;
}

std::optional<Logging::LogLevel> Logging::logLevel(int rawValue) {
    if (rawValue < 1 || rawValue > 4) return std::nullopt;
    return static_cast<LogLevel>(rawValue);
}

Logging::LogLevel Logging::logLevel() const {
    std::lock_guard guard(lock_);
    return state_.logLevel;
}

void Logging::setLogLevel(LogLevel level) {
    std::lock_guard guard(lock_);
    state_.logLevel = level;
}

Logging::Callback Logging::loggingCallback() const {
    std::lock_guard guard(lock_);
    return state_.loggingCallback;
}

void Logging::setLoggingCallback(Callback callback) {
    std::lock_guard guard(lock_);
    state_.loggingCallback = std::move(callback);
}

bool Logging::isLoggingEnabled() {
    return shared().logLevel() != LogLevel::none;
}

bool Logging::isLoggingEnabled(LogLevel level) {
    const LogLevel current = shared().logLevel();
    return current != LogLevel::none && current <= level;
}

Logging::LogLevel Logging::messageLevel(OSLogType type) {
    switch (type) {
        case OSLogType::debug: return LogLevel::debug;
        case OSLogType::error:
        case OSLogType::fault: return LogLevel::error;
        case OSLogType::info:
        case OSLogType::defaultType: return LogLevel::info;
    }
    return LogLevel::info;
}

bool Logging::accepts(OSLogType type) const {
    const LogLevel current = logLevel();
    return current != LogLevel::none && messageLevel(type) >= current;
}

void Logging::log(const std::vector<std::string>& items, std::string_view separator,
                  std::optional<std::string_view> terminator, OSLogType type) {
    State snapshot;
    {
        std::lock_guard guard(lock_);
        snapshot = state_;
    }
    if (snapshot.logLevel == LogLevel::none || messageLevel(type) < snapshot.logLevel) return;

    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        text += items[i];
    }
    if (terminator) text += *terminator;

    if (snapshot.loggingCallback) {
        snapshot.loggingCallback(text);
        return;
    }
    writeToSystemLog(type, text);
}

void Logging::writeToSystemLog(OSLogType type, const std::string& text) const {
    // One write per message so lines from several threads do not interleave.
    std::string line = subsystem_ + " [" + kCategory + "] " + typeName(type) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Logging::updateLogLevel(LogLevel level) { shared().setLogLevel(level); }

void Logging::enableLogLevel(LogLevel level) {
    Logging& logging = shared();
    std::lock_guard guard(logging.lock_);
    if (level < logging.state_.logLevel) logging.state_.logLevel = level;
}

void Logging::updateCallback(Callback callback) { shared().setLoggingCallback(std::move(callback)); }

void Logging::logCurrentMemoryUsage(std::string_view message) {
    Logging& logging = shared();
    if (!logging.accepts(OSLogType::debug)) return;
    std::string text(message);
    text += " - Memory usage: " + std::to_string(getMemoryUsage()) + " MB";
    logging.log({text}, " ", std::nullopt, OSLogType::debug);
}

std::uint64_t Logging::getMemoryUsage() {
    // Second field of statm: resident pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t sizePages = 0;
    std::uint64_t residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return 0;
    return residentPages * static_cast<std::uint64_t>(pageSize) / 1048576;
}

std::string Logging::formatTimeWithPercentage(double time, double runs, double total) {
    const double milliseconds = time * 1000;
    const double percentage = milliseconds / total * 100;
    const double perRun = runs > 0 ? milliseconds / runs : 0;
    // snprintf follows LC_NUMERIC; the library never changes it from "C".
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%8.2f ms / %6.0f runs (%8.2f ms/run) %5.2f%%", milliseconds,
                  runs, perRun, percentage);
    return buffer;
}

}  // namespace tarvenic
