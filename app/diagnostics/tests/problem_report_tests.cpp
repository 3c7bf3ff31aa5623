#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/diagnostics/problem_report.hpp"
#include "app/diagnostics/tests/report_fixtures.hpp"
#include "app/diagnostics/tests/test_date.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::diagnostics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ProblemReportText, NamesVersionsAndInfoLines) {
    EXPECT_EQ(ProblemReport::reportName(at("2026-12-15T06:55:03.9Z")), "Quorvane-Report-2026-12-15T06-55-03Z");

    struct Case {
        BundleInfo bundle;
        const char* version;
    };
    const Case versions[] = {
        {{"1.4", "212"}, "1.4, build 212"},
        {{"1.4", std::nullopt}, "1.4, build ?"},
        {{std::nullopt, std::nullopt}, "?, build ?"},
        {{"1.4", std::nullopt, "0c2fc47a9b1e"}, "1.4, commit 0c2fc47a9b1e"},
        {{"1.4", "212", "0c2fc47a9b1e"}, "1.4, build 212"},
    };
    for (const auto& row : versions) EXPECT_EQ(ProblemReport::appVersion(row.bundle), row.version);

    MachineFacts facts = testMachine();
    EXPECT_EQ(ProblemReport::systemInfo(at("2026-12-15T06:55:03.5Z"), facts),
              "Quorvane 1.4, build 212\n"
              "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-28-amd64)\n"
              "Testbook1,1, 16 GB\n"
              "Created 2026-12-15T06:55:03Z\n");
    facts.physicalMemory = 8'589'934'591;  // one byte short of 8 GiB
    facts.operatingSystemVersion = "Version Version 1 (Versions)";
    const std::string info = ProblemReport::systemInfo(at("2026-12-15T06:55:03Z"), facts);
    EXPECT_NE(info.find("\nTestbook1,1, 7 GB\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\n1 (Versions)\n"), std::string::npos) << info;
}

TEST(MachineFactsText, ReadsPrettyNameAndModel) {
    EXPECT_EQ(prettyNameFromOsRelease("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(prettyNameFromOsRelease("PRETTY_NAME='Single quoted'"), "Single quoted");
    EXPECT_EQ(prettyNameFromOsRelease("PRETTY_NAME=Bare\n"), "Bare");
    EXPECT_EQ(prettyNameFromOsRelease("PRETTY_NAME=\"With \\\"quote\\\"\"\n"), "With \"quote\"");
    EXPECT_EQ(prettyNameFromOsRelease("NAME=x\n"), "");

    EXPECT_EQ(modelFromBytes("ThinkPad X1\n"), "ThinkPad X1");
    EXPECT_EQ(modelFromBytes(std::string("Raspberry Pi 4\0junk", 19)), "Raspberry Pi 4");
    EXPECT_EQ(modelFromBytes("Bad \xff byte"), "Bad \xef\xbf\xbd byte");
    EXPECT_EQ(modelFromBytes(""), "unknown");
    EXPECT_EQ(modelFromBytes(std::string("\0", 1)), "unknown");
}

class ProblemReportTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
    fs::path reports = folder.path() / "logs" / "Reports";
    fs::path crash = folder.path() / "Quorvane-2026-12-15-065503.ips";
    fs::path log = folder.path() / "Quorvane.log";
    fs::path olderLog = folder.path() / "Quorvane.1.log";

    ProblemReportTest() {
        platform::writeFileAtomically(crash, "crash report");
        platform::writeFileAtomically(log, "current log");
        platform::writeFileAtomically(olderLog, "older log");
    }

    void placeOldReport(const std::string& name) {
        platform::createPrivateDirectories(reports / name);
        platform::writeFileAtomically(reports / (name + ".zip"), "zip");
    }
};

TEST_F(ProblemReportTest, BuildsAPrivateFolderAndAZipHoldingIt) {
    const ProblemReport report({crash}, {log, olderLog});
    const auto built = report.build(reports, at("2026-12-15T06:55:03Z"), "info text\n");
    const std::string name = "Quorvane-Report-2026-12-15T06-55-03Z";
    EXPECT_EQ(built.folder, reports / name);
    EXPECT_EQ(built.zip, reports / (name + ".zip"));
    EXPECT_EQ(namesIn(built.folder),
              (std::set<std::string>{"Quorvane-2026-12-15-065503.ips", "Quorvane.log", "Quorvane.1.log", "info.txt"}));
    EXPECT_EQ(platform::readFile(built.folder / "Quorvane.1.log"), "older log");
    EXPECT_EQ(platform::readFile(built.folder / "info.txt"), "info text\n");
    EXPECT_EQ(zipEntries(built.zip),
              (std::set<std::string>{name + "/", name + "/Quorvane-2026-12-15-065503.ips", name + "/Quorvane.log",
                                     name + "/Quorvane.1.log", name + "/info.txt"}));
    EXPECT_EQ(modeOf(reports), 0700u);
    EXPECT_EQ(modeOf(built.folder), 0700u);
    EXPECT_EQ(modeOf(built.folder / "Quorvane.log"), 0600u);
    EXPECT_EQ(modeOf(built.zip), 0600u);
}

TEST_F(ProblemReportTest, AnEmptyReportHoldsOnlyInfoAndABuildOfTheSameSecondReplacesIt) {
    ProblemReport({crash}, {}).build(reports, at("2026-12-15T06:55:03.1Z"), "first\n");
    const auto built = ProblemReport({}, {}).build(reports, at("2026-12-15T06:55:03.9Z"), "second\n");
    EXPECT_EQ(namesIn(built.folder), std::set<std::string>{"info.txt"});
    EXPECT_EQ(platform::readFile(built.folder / "info.txt"), "second\n");
    EXPECT_EQ(namesIn(reports), (std::set<std::string>{"Quorvane-Report-2026-12-15T06-55-03Z",
                                                       "Quorvane-Report-2026-12-15T06-55-03Z.zip"}));
    EXPECT_EQ(zipEntries(built.zip), (std::set<std::string>{"Quorvane-Report-2026-12-15T06-55-03Z/",
                                                            "Quorvane-Report-2026-12-15T06-55-03Z/info.txt"}));
}

TEST_F(ProblemReportTest, KeepsTheThreeNewestReportsAndTheOneJustBuilt) {
    for (const char* day : {"01", "02", "03", "04", "05"}) {
        placeOldReport(std::string("Quorvane-Report-2026-12-") + day + "T00-00-00Z");
    }
    platform::writeFileAtomically(reports / "Quorvane-Report-x.zip.zip", "counts as Quorvane-Report-x");
    platform::writeFileAtomically(reports / "unrelated.txt", "stays");
    ProblemReport({}, {}).build(reports, at("2026-12-15T06:55:03Z"), "info\n");
    EXPECT_EQ(namesIn(reports), (std::set<std::string>{
                                    "Quorvane-Report-2026-12-15T06-55-03Z", "Quorvane-Report-2026-12-15T06-55-03Z.zip",
                                    "Quorvane-Report-x.zip.zip",  // its name is pruned; this file is not that name
                                    "Quorvane-Report-2026-12-05T00-00-00Z", "Quorvane-Report-2026-12-05T00-00-00Z.zip",
                                    "unrelated.txt"}));

    // With the clock set back the new report sorts oldest: it stays, and so do the three newest.
    ProblemReport({}, {}).build(reports, at("2026-01-01T00:00:00Z"), "info\n");
    EXPECT_EQ(namesIn(reports), (std::set<std::string>{
                                    "Quorvane-Report-2026-01-01T00-00-00Z", "Quorvane-Report-2026-01-01T00-00-00Z.zip",
                                    "Quorvane-Report-2026-12-05T00-00-00Z", "Quorvane-Report-2026-12-05T00-00-00Z.zip",
                                    "Quorvane-Report-2026-12-15T06-55-03Z", "Quorvane-Report-2026-12-15T06-55-03Z.zip",
                                    "Quorvane-Report-x.zip.zip", "unrelated.txt"}));
}

TEST_F(ProblemReportTest, AMissingCrashReportFailsTheBuildBeforeArchivingOrPruning) {
    for (const char* day : {"01", "02", "03", "04"}) placeOldReport(std::string("Quorvane-Report-2026-12-") + day + "T00-00-00Z");
    fs::remove(crash);
    EXPECT_THROW(ProblemReport({crash}, {log}).build(reports, at("2026-12-15T06:55:03Z"), "info\n"), platform::FileError);
    EXPECT_FALSE(fs::exists(reports / "Quorvane-Report-2026-12-15T06-55-03Z.zip"));
    EXPECT_TRUE(fs::exists(reports / "Quorvane-Report-2026-12-01T00-00-00Z.zip"));
}

TEST_F(ProblemReportTest, AFailingArchiverGivesTheUserFacingMessage) {
    for (const char* day : {"01", "02", "03", "04"}) placeOldReport(std::string("Quorvane-Report-2026-12-") + day + "T00-00-00Z");
    const struct {
        int status;
        const char* message;
    } cases[] = {{1, "Couldn't zip the report (ditto 1)."}, {12, "Couldn't zip the report (ditto 12)."}};
    for (const auto& row : cases) {
        const ProblemReport report({crash}, {log}, failingArchiver(folder.path(), row.status));
        try {
            report.build(reports, at("2026-12-15T06:55:03Z"), "info\n");
            ADD_FAILURE() << "no error for status " << row.status;
        } catch (const ProblemReport::ReportError& error) {
            EXPECT_EQ(error.errorDescription(), row.message);
            EXPECT_STREQ(error.what(), row.message);
        }
        EXPECT_TRUE(fs::exists(reports / "Quorvane-Report-2026-12-15T06-55-03Z" / "info.txt"));
        EXPECT_TRUE(fs::exists(reports / "Quorvane-Report-2026-12-01T00-00-00Z"));  // nothing pruned
    }
}

TEST_F(ProblemReportTest, AnArchiverThatCannotStartFailsWithTheLaunchError) {
    const ProblemReport report({}, {log}, folder.path() / "no-such-archiver");
    try {
        report.build(reports, at("2026-12-15T06:55:03Z"), "info\n");
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

}  // namespace
}  // namespace quorvane::diagnostics
