#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/diagnostics/file_log.hpp"
#include "app/diagnostics/log_message.hpp"
#include "app/diagnostics/logger.hpp"
#include "app/diagnostics/system_log.hpp"

namespace quorvane::diagnostics {

// The categories of the application log, one per family of components.
namespace logCategory {
inline constexpr std::string_view app = "app";
inline constexpr std::string_view transcription = "transcription";
inline constexpr std::string_view exportAudio = "export";
inline constexpr std::string_view ffmpeg = "ffmpeg";
inline constexpr std::string_view capture = "capture";
inline constexpr std::string_view library = "library";
inline constexpr std::string_view loginItem = "login-item";
inline constexpr std::string_view mute = "mute";
inline constexpr std::string_view permissions = "permissions";
inline constexpr std::string_view updates = "updates";
}  // namespace logCategory

// The one logging entry of the application. Each message goes to the system
// log (subsystem "app.quorvane.mac", this category) and, when the process has
// one, to the file log. Immutable, so any thread may log without locking;
// logging never fails and never waits for the disk.
//
// Each source file that logs keeps one value, made on first use:
//
//     const AppLog& log() {
//         static const AppLog value(logCategory::capture);
//         return value;
//     }
//     ...
//     log().error({"segment write failed: ", publicValue(error)});
class AppLog {
public:
    static constexpr std::string_view subsystem = "app.quorvane.mac";

    // Logs to standardSystemLog() and FileLog::shared(), as they are now.
    explicit AppLog(std::string_view category);
    // Logs to the given sinks; `file` may be null (no file log).
    AppLog(std::string_view category, std::shared_ptr<SystemLog> systemLog, std::shared_ptr<FileLog> file);

    // The system log only, where it keeps debug entries; never the file log.
    void debug(const LogMessage& message) const { write(LogLevel::debug, message); }
    void notice(const LogMessage& message) const { write(LogLevel::notice, message); }
    void error(const LogMessage& message) const { write(LogLevel::error, message); }

    const std::string& category() const { return category_; }
    const std::shared_ptr<FileLog>& file() const { return file_; }

private:
    void write(LogLevel level, const LogMessage& message) const;

    Logger logger_;
    std::string category_;
    std::shared_ptr<FileLog> file_;
};

}  // namespace quorvane::diagnostics
