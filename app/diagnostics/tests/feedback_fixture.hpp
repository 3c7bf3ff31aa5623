// The folders the feedback tests report from: crash reports waiting in "DiagnosticReports", the
// preferences that list them, and problem reporters over them on the test machine.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/diagnostics/problem_reporter.hpp"
#include "app/diagnostics/tests/report_fixtures.hpp"
#include "app/diagnostics/tests/test_date.hpp"
#include "app/diagnostics/virtual_clock.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/recording_system_log.hpp"

namespace quorvane::diagnostics {

struct FeedbackFolders {
    platform::TemporaryFolder folder;
    std::filesystem::path reports = folder.path() / "DiagnosticReports";
    std::filesystem::path logs = folder.path() / "logs";
    std::shared_ptr<platform::Preferences> defaults =
        std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    VirtualClock clock{at("2026-12-15T06:55:03Z")};

    FeedbackFolders() { platform::createPrivateDirectories(reports); }

    // A reporter whose own log goes to a recording system log only.
    std::unique_ptr<ProblemReporter> reporter(std::shared_ptr<FileLog> fileLog, std::filesystem::path archiver,
                                              std::function<bool(const std::filesystem::path&, OpenFailed)> reveal) {
        ProblemReporter::Options options;
        options.fileLog = std::move(fileLog);
        options.reportsFolder = logs / "Reports";
        options.reveal = std::move(reveal);
        options.machineFacts = testMachine;
        options.log = AppLog(logCategory::app, std::make_shared<RecordingSystemLog>(), nullptr);
        options.archiver = std::move(archiver);
        return std::make_unique<ProblemReporter>(CrashCheck(defaults, reports, "Quorvane"), clock, std::move(options));
    }

    // A crash report of the last run, waiting to be offered.
    std::filesystem::path pendingReport(const std::string& name, std::size_t size) {
        platform::writeFileAtomically(reports / name, std::string(size, 'r'));
        auto stored = defaults->stringArray(CrashCheck::pendingKey).value_or(std::vector<std::string>{});
        stored.push_back((reports / name).string());
        defaults->set(CrashCheck::pendingKey, stored);
        return reports / name;
    }
};

}  // namespace quorvane::diagnostics
