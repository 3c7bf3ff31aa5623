// The core package's one process-wide, leveled logger.
//
//   tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::info);
//   tarvenic::Logging::info("Loaded", modelName, "in", seconds, "s");   // joined by " "
//   tarvenic::Logging::updateCallback([](const std::string& text) { ... });
//
// Silent until a level is set. With a callback installed, messages go to the callback
// instead of the system log (stderr here).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/number_description.hpp"

namespace tarvenic {

class Logging {
public:
    enum class LogLevel : int { debug = 1, info = 2, error = 3, none = 4 };
    // The system log's message types; `defaultType` counts as info.
    enum class OSLogType { debug, info, error, fault, defaultType };
    using Callback = std::function<void(const std::string&)>;

    static Logging& shared();

    // No level for any raw value outside 1...4.
    static std::optional<LogLevel> logLevel(int rawValue);

    LogLevel logLevel() const;
    void setLogLevel(LogLevel level);
    Callback loggingCallback() const;
    void setLoggingCallback(Callback callback);

    // Both act on the shared instance.
    static bool isLoggingEnabled();
    static bool isLoggingEnabled(LogLevel level);

    // Writes items joined by `separator`, followed by `terminator` when given.
    void log(const std::vector<std::string>& items, std::string_view separator = " ",
             std::optional<std::string_view> terminator = std::nullopt,
             OSLogType type = OSLogType::defaultType);

    // Variadic forms; nothing is converted to text when the level drops the message.
    template <typename... Items>
    void logValues(OSLogType type, const Items&... items) {
        if (!accepts(type)) return;
        log(std::vector<std::string>{describe(items)...}, " ", std::nullopt, type);
    }
    template <typename... Items>
    static void debug(const Items&... items) { shared().logValues(OSLogType::debug, items...); }
    template <typename... Items>
    static void info(const Items&... items) { shared().logValues(OSLogType::info, items...); }
    template <typename... Items>
    static void error(const Items&... items) { shared().logValues(OSLogType::error, items...); }

    static void updateLogLevel(LogLevel level);
    // Lets messages of `level` and above through, keeping a lower level set before: one user
    // of the package that wants fewer messages never silences what another one asked for.
    // `none` changes nothing.
    static void enableLogLevel(LogLevel level);
    static void updateCallback(Callback callback);

    static void logCurrentMemoryUsage(std::string_view message);
    // Resident memory in MiB, 0 when it cannot be read.
    static std::uint64_t getMemoryUsage();
    // One line of a timing report: time in seconds, run count, pipeline total in ms.
    static std::string formatTimeWithPercentage(double time, double runs, double total);

    // The textual description of a value, as a message item.
    template <typename T>
    static std::string describe(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, float>) {
            return platform::numberDescription(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return platform::numberDescription(static_cast<double>(value));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else {
            std::ostringstream out;
            out << value;
            return out.str();
        }
    }

    Logging(const Logging&) = delete;
    Logging& operator=(const Logging&) = delete;

private:
    struct State {
        LogLevel logLevel = LogLevel::none;
        Callback loggingCallback;
    };

    Logging();
    bool accepts(OSLogType type) const;
    static LogLevel messageLevel(OSLogType type);
    void writeToSystemLog(OSLogType type, const std::string& text) const;

    mutable std::mutex lock_;
    State state_;
    std::string subsystem_;
};

}  // namespace tarvenic
