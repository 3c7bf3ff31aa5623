#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::diagnostics {

// At launch: did the previous run end without its clean exit, and which crash
// reports of this process were written since it began. The state lives in three
// preferences; the reports are only found, listed and remembered, never read.
//
// A report qualifies when it is a regular file directly in `reportsDirectory`
// (a symbolic link never is: a report must not pull in other users' files),
// named `processName` + "-" ... ".ips", created strictly after the given time.
class CrashCheck {
public:
    static constexpr std::string_view runningKey = "QVNRunning";
    static constexpr std::string_view launchedAtKey = "QVNLaunchedAt";
    static constexpr std::string_view pendingKey = "QVNPendingCrashReports";

    // When a file was created; nullopt when that cannot be read.
    using CreationDate = std::function<std::optional<platform::Date>(const std::filesystem::path&)>;

    CrashCheck(std::shared_ptr<platform::Preferences> defaults, std::filesystem::path reportsDirectory,
               std::string processName, CreationDate creationDate = fileCreationDate);

    // $XDG_STATE_HOME/Quorvane/DiagnosticReports, where our crash handler writes.
    static std::filesystem::path defaultReportsDirectory();
    // The birth time, or the modification time where the file system keeps no
    // birth time; links are not followed.
    static std::optional<platform::Date> fileCreationDate(const std::filesystem::path& file);

    // Records this launch; returns the previous run's launch time when that run
    // did not exit cleanly.
    std::optional<platform::Date> launch(platform::Date now) const;
    // The stored pending reports that still exist, in stored order.
    std::vector<std::filesystem::path> pending() const;
    // Qualifying reports created after `since`, oldest first.
    std::vector<std::filesystem::path> reports(platform::Date since) const;
    // Pending reports followed by the new ones of reports(since); stored as the
    // pending list and returned.
    std::vector<std::filesystem::path> collect(platform::Date since) const;

    const std::shared_ptr<platform::Preferences>& defaults() const { return defaults_; }
    const std::filesystem::path& reportsDirectory() const { return reportsDirectory_; }
    const std::string& processName() const { return processName_; }

private:
    // The report's path inside the folder when `file` names a qualifying
    // report there (whatever the time), else nullopt.
    std::optional<std::filesystem::path> reportPath(const std::filesystem::path& file) const;

    std::shared_ptr<platform::Preferences> defaults_;
    std::filesystem::path reportsDirectory_;
    std::string processName_;
    CreationDate creationDate_;
};

}  // namespace quorvane::diagnostics
