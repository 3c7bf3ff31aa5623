#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/diagnostics/feedback_model.hpp"
#include "app/diagnostics/tests/feedback_fixture.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::diagnostics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Row = FeedbackModel::Row;

const std::string versions = "Versions: app 1.4, build 212, Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-28-amd64), Testbook1,1";

class FeedbackModelTest : public testing::Test, protected FeedbackFolders {
protected:
    std::unique_ptr<ProblemReporter> reporter(std::shared_ptr<FileLog> fileLog, fs::path archiver = "/usr/bin/zip") {
        return FeedbackFolders::reporter(std::move(fileLog), std::move(archiver), [](const fs::path&, OpenFailed) { return true; });
    }
};

TEST_F(FeedbackModelTest, WithoutAFileLogOrCrashOnlyTheVersionsRowShows) {
    auto problems = reporter(nullptr);
    FeedbackModel model(*problems);
    EXPECT_FALSE(model.showsCrashNotice());
    EXPECT_EQ(model.heading(), "If something went wrong, please attach the report. It holds:");
    EXPECT_EQ(model.rows(), (std::vector<Row>{Row{versions, std::nullopt}}));
}

TEST_F(FeedbackModelTest, AfterACrashEachReportThenTheLogThenVersions) {
    auto fileLog = std::make_shared<FileLog>(logs, 100, 3);
    const platform::Date time = at("2026-12-15T06:55:03Z");
    fileLog->append("notice", "app", std::string(80, 'a'), time);  // three files after two rotations
    fileLog->append("notice", "app", std::string(80, 'b'), time);
    fileLog->append("notice", "app", std::string(1200, 'c'), time);
    pendingReport("Quorvane-1.ips", 1500);
    const fs::path deleted = pendingReport("Quorvane-2.ips", 10);
    auto problems = reporter(fileLog);
    problems->launch([] {});
    fs::remove(deleted);  // after the list was made: its name stays, with a zero size

    FeedbackModel model(*problems);
    EXPECT_TRUE(model.showsCrashNotice());
    EXPECT_EQ(model.heading(), "Please attach the report, it helps find the cause. It holds:");
    const std::size_t logBytes = FeedbackModel::totalSize(fileLog->files());
    const auto lineSize = [&](char fill, std::size_t count) {
        return FileLog::line("notice", "app", std::string(count, fill), time).size();
    };
    EXPECT_EQ(logBytes, lineSize('a', 80) + lineSize('b', 80) + lineSize('c', 1200));
    EXPECT_EQ(model.rows(), (std::vector<Row>{{"Quorvane-1.ips", "2 KB"},
                                              {"Quorvane-2.ips", "Zero bytes"},
                                              {"App log (3 files)", "1 KB"},
                                              {versions, std::nullopt}}));

    model.windowClosed();
    EXPECT_FALSE(model.showsCrashNotice());
    EXPECT_FALSE(defaults->contains(CrashCheck::pendingKey));
    EXPECT_EQ(model.rows().front().name, "App log (3 files)");
}

TEST_F(FeedbackModelTest, OneLogFileIsJustTheAppLog) {
    auto fileLog = std::make_shared<FileLog>(logs, 1'000'000, 3);
    fileLog->append("notice", "app", "quit", at("2026-12-15T06:55:03Z"));
    auto problems = reporter(fileLog);
    EXPECT_EQ(FeedbackModel(*problems).rows().front(), (Row{"App log", "43 bytes"}));
}

TEST_F(FeedbackModelTest, AFailureShowsUntilTheWindowCloses) {
    auto problems = reporter(nullptr, failingArchiver(folder.path(), 1));
    FeedbackModel model(*problems);
    model.showReport();
    EXPECT_EQ(model.failure(), "Couldn't zip the report (ditto 1).");
    model.windowClosed();
    EXPECT_EQ(model.failure(), std::nullopt);
}

TEST(FeedbackModelText, PrivacyNoteAndByteCounts) {
    EXPECT_EQ(FeedbackModel::privacyNote(),
              "No recordings or transcripts. The log may name your audio devices (e.g. “Anna’s Headset”). "
              "Show Report in File Manager selects the zip to attach; you can open it first to see what’s inside.");
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "Zero bytes"},        {1, "1 byte"},           {999, "999 bytes"},     {1000, "1 KB"},
        {1499, "1 KB"},           {1500, "2 KB"},          {999'499, "999 KB"},   {999'500, "1 MB"},
        {1'250'000, "1.2 MB"},    {2'000'000, "2 MB"},     {999'950'000, "1 GB"}, {2'345'678'901, "2.35 GB"},
        {5'000'000'000'000, "5 TB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(FeedbackModel::byteCountText(bytes), text) << bytes;
}

}  // namespace
}  // namespace quorvane::diagnostics
