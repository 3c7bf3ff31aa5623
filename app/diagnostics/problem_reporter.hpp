#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/diagnostics/app_log.hpp"
#include "app/diagnostics/clock.hpp"
#include "app/diagnostics/crash_check.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/diagnostics/file_log.hpp"
#include "app/diagnostics/machine_facts.hpp"
#include "app/diagnostics/problem_report.hpp"

namespace quorvane::diagnostics {

// Crash detection and problem reports on the main thread. At launch it records
// the run and, when the previous run did not quit cleanly or found reports are
// still pending, looks for crash reports about 2, 12, 42 and 132 s later and
// offers the feedback window at the first look that finds any. It builds a
// report on request and reveals its zip; at termination it marks the clean exit.
class ProblemReporter {
public:
    // The waits before each check: 2 s after launch, then 10, 30 and 90 s.
    static constexpr std::chrono::seconds checkWaits[] = {std::chrono::seconds(2), std::chrono::seconds(10),
                                                          std::chrono::seconds(30), std::chrono::seconds(90)};
    static constexpr std::chrono::seconds waitTolerance{1};

    // What the reporter works with; an unset member takes the application's own.
    struct Options {
        std::optional<std::shared_ptr<FileLog>> fileLog;     // FileLog::shared()
        std::optional<std::filesystem::path> reportsFolder;  // "Reports" beside the log files
        std::function<bool(const std::filesystem::path&, OpenFailed)> reveal;  // showInFileBrowser; false: not shown
        std::function<MachineFacts()> machineFacts;                // MachineFacts::current
        std::optional<AppLog> log;                                 // category "app"
        std::filesystem::path archiver = ProblemReport::defaultArchiver;
    };

    ProblemReporter(CrashCheck check, Clock& clock);
    ProblemReporter(CrashCheck check, Clock& clock, Options options);
    ProblemReporter(const ProblemReporter&) = delete;
    ProblemReporter& operator=(const ProblemReporter&) = delete;

    // Records the launch and, when there is something to offer, calls `offer`
    // once, later, on the main thread.
    void launch(std::function<void()> offer);
    void cleanExit();
    void showReportInFinder();
    void dismissCrashNotice();

    const std::vector<std::filesystem::path>& crashReports() const { return crashReports_; }
    const std::optional<std::string>& failure() const { return failure_; }
    const CrashCheck& check() const { return check_; }
    const std::shared_ptr<FileLog>& fileLog() const { return fileLog_; }
    const MachineFacts& machineFacts() const;

    // Called after crashReports or failure changed value (never for an equal one).
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    void check(std::optional<platform::Date> previous, int checksDone, std::function<void()> offer);
    void setCrashReports(std::vector<std::filesystem::path> reports);
    void setFailure(std::optional<std::string> failure);

    std::vector<std::filesystem::path> crashReports_;
    std::optional<std::string> failure_;
    CrashCheck check_;
    Clock& clock_;
    std::shared_ptr<FileLog> fileLog_;
    std::filesystem::path reportsFolder_;
    std::function<bool(const std::filesystem::path&, OpenFailed)> reveal_;
    std::function<MachineFacts()> readMachineFacts_;
    mutable std::optional<MachineFacts> machineFacts_;
    AppLog log_;
    std::filesystem::path archiver_;
    std::function<void()> onChange_;
    // Held while the reporter lives, for an opener's failure told after its end.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<Clock::Scheduled> nextCheck_;  // last: cancelled before the rest goes
};

}  // namespace quorvane::diagnostics
