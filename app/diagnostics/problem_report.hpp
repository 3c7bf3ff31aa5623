#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostics/machine_facts.hpp"
#include "platform/base/date.hpp"

namespace quorvane::diagnostics {

// A problem report the user sends by hand: a folder "Quorvane-Report-<UTC time>"
// holding copies of the crash reports and log files and an "info.txt", and a
// zip of that folder beside it. Only the three newest reports (and always the
// one just built) are kept. Everything is private: 0700 folders, 0600 files.
class ProblemReport {
public:
    struct Built {
        std::filesystem::path folder;
        std::filesystem::path zip;
    };

    // A failure with a message for the user; what() returns it.
    class ReportError : public std::runtime_error {
    public:
        explicit ReportError(const std::string& description) : std::runtime_error(description) {}
        std::string errorDescription() const { return what(); }
    };

    // The archiver, run as its own process without a shell.
    static constexpr const char* defaultArchiver = "/usr/bin/zip";

    ProblemReport(std::vector<std::filesystem::path> crashReports, std::vector<std::filesystem::path> logFiles,
                  std::filesystem::path archiver = defaultArchiver);

    // Builds the folder and its zip in `reportsFolder` and prunes old reports.
    // Blocks while files are copied and archived. Throws platform::FileError
    // for a failed folder, copy or write, a platform::FileError for an archiver
    // that cannot be started, and ReportError when it fails.
    Built build(const std::filesystem::path& reportsFolder, platform::Date date, std::string_view info) const;

    // "Quorvane-Report-2026-12-15T06-55-03Z" for 06:55:03 UTC on 15 December 2026.
    static std::string reportName(platform::Date date);

    // The four lines of "info.txt".
    static std::string systemInfo(platform::Date date);
    static std::string systemInfo(platform::Date date, const MachineFacts& facts);

    // "1.4, build 212"; without a build number but with a commit "1.4, commit
    // 0c2fc47a9b1e"; a missing fact is written "?".
    static std::string appVersion();
    static std::string appVersion(const BundleInfo& bundle);
    static std::string macModel();

    const std::vector<std::filesystem::path>& crashReports() const { return crashReports_; }
    const std::vector<std::filesystem::path>& logFiles() const { return logFiles_; }

private:
    static void pruneOldReports(const std::filesystem::path& reportsFolder, const std::string& keeping);

    std::vector<std::filesystem::path> crashReports_;
    std::vector<std::filesystem::path> logFiles_;
    std::filesystem::path archiver_;
};

}  // namespace quorvane::diagnostics
