#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

#include "app/diagnostics/app_log.hpp"
#include "app/diagnostics/journal_log.hpp"
#include "app/diagnostics/stream_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/recording_system_log.hpp"

namespace quorvane::diagnostics {
namespace {

namespace fs = std::filesystem;

class AppLogTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
    std::shared_ptr<RecordingSystemLog> system = std::make_shared<RecordingSystemLog>();
    std::shared_ptr<FileLog> file = std::make_shared<FileLog>(folder.path(), 1'000'000, 3);

    std::string fileText() {
        file->flush();
        return platform::readFile(folder.path() / "Quorvane.log");
    }
};

TEST_F(AppLogTest, WritesBothSinksWithLevelSubsystemAndCategory) {
    const AppLog log(logCategory::loginItem, system, file);
    log.notice({"registered: ", publicValue(true)});
    log.error({"failed: ", publicValue(std::string("denied"))});

    const auto entries = system->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, LogLevel::notice);
    EXPECT_EQ(entries[0].subsystem, "app.quorvane.mac");
    EXPECT_EQ(entries[0].category, "login-item");
    EXPECT_EQ(entries[0].message, "registered: true");
    EXPECT_EQ(entries[1].level, LogLevel::error);
    EXPECT_EQ(entries[1].message, "failed: denied");

    const std::regex lines(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z notice \[login-item\] registered: true\n)"
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z error \[login-item\] failed: denied\n)");
    EXPECT_TRUE(std::regex_match(fileText(), lines)) << fileText();
}

TEST_F(AppLogTest, PrivateValuesReachNeitherSink) {
    const AppLog log(logCategory::transcription, system, file);
    log.notice({"suggested ", privateValue(std::string("Margarethe")), " at ", privateValue(0.5)});
    EXPECT_EQ(system->messages(), std::vector<std::string>{"suggested <private> at <private>"});
    const std::string text = fileText();
    EXPECT_EQ(text.find("Margarethe"), std::string::npos);
    EXPECT_NE(text.find("[transcription] suggested <private> at <private>\n"), std::string::npos);
}

TEST_F(AppLogTest, ADisabledSystemLevelStillReachesTheFile) {
    system->disable(LogLevel::notice);
    const AppLog log(logCategory::app, system, file);
    log.notice({"only in the file"});
    log.error({"in both"});
    EXPECT_EQ(system->messages(), std::vector<std::string>{"in both"});
    const std::string text = fileText();
    EXPECT_NE(text.find(" notice [app] only in the file\n"), std::string::npos);
    EXPECT_NE(text.find(" error [app] in both\n"), std::string::npos);
}

TEST_F(AppLogTest, ALineFeedInAMessageIsKeptInBothSinks) {
    const AppLog log(logCategory::app, system, file);
    log.notice({"first\nsecond"});
    EXPECT_EQ(system->messages(), std::vector<std::string>{"first\nsecond"});
    const std::string text = fileText();
    EXPECT_EQ(text.substr(24), " notice [app] first\nsecond\n");
}

TEST_F(AppLogTest, WithoutAFileLogOnlyTheSystemLogIsWritten) {
    const AppLog log(logCategory::mute, system, nullptr);
    log.error({"no file"});
    EXPECT_EQ(system->messages(), std::vector<std::string>{"no file"});
    EXPECT_FALSE(fs::exists(folder.path() / "Quorvane.log"));
}

// Debug entries are for the system's log alone: the file log, a terminal and a journal that
// falls back to one never see them.
TEST_F(AppLogTest, ADebugEntryReachesOnlyTheSystemLog) {
    const AppLog log(logCategory::ffmpeg, system, file);
    log.debug({"Qavg: 118.012"});
    log.notice({"kept"});
    const auto entries = system->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, LogLevel::debug);
    EXPECT_EQ(entries[0].category, "ffmpeg");
    EXPECT_EQ(fileText().find("Qavg"), std::string::npos) << fileText();
    EXPECT_FALSE(StreamLog(stderr).isEnabled(LogLevel::debug));

    platform::TemporaryFolder journalFolder;
    const fs::path path = journalFolder.path() / "stderr.txt";
    std::FILE* stream = std::fopen(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    JournalLog journal(std::make_shared<StreamLog>(stream), (journalFolder.path() / "no-journal-socket").c_str());
    journal.write(LogLevel::debug, "app.quorvane.mac", "ffmpeg", "Qavg: 118.012");
    journal.write(LogLevel::notice, "app.quorvane.mac", "ffmpeg", "Packet corrupt");
    std::fclose(stream);
    EXPECT_EQ(platform::readFile(path), "app.quorvane.mac[ffmpeg] notice: Packet corrupt\n");
}

TEST(StreamLogTest, WritesOneLinePerEntry) {
    platform::TemporaryFolder folder;
    const fs::path path = folder.path() / "stderr.txt";
    std::FILE* stream = std::fopen(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    StreamLog log(stream);
    log.write(LogLevel::error, "app.quorvane.mac", "capture", "stalled");
    log.write(LogLevel::notice, "app.quorvane.mac", "app", "quit");
    std::fclose(stream);
    EXPECT_EQ(platform::readFile(path),
              "app.quorvane.mac[capture] error: stalled\napp.quorvane.mac[app] notice: quit\n");
}

TEST(JournalLogTest, FallsBackWhenNoJournalIsReachable) {
    platform::TemporaryFolder folder;
    auto fallback = std::make_shared<RecordingSystemLog>();
    JournalLog journal(fallback, (folder.path() / "no-journal-socket").c_str());
    journal.write(LogLevel::error, "app.quorvane.mac", "updates", "feed unreachable");
    const auto entries = fallback->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_EQ(entries[0].category, "updates");
    EXPECT_EQ(entries[0].message, "feed unreachable");
}

// A fresh process (the death-test child) sees the variable before anything is made.
TEST(TestHostDeathTest, UnderATestHostNoLogFileOrFolderIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const fs::path state = platform::TemporaryFolder("qvn-host-").path();  // removed again at once
            platform::createPrivateDirectories(state);
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
            ::setenv("XCTestConfigurationFilePath", "", 1);
            const AppLog log(logCategory::app);
            log.notice({"not in any file"});
            const bool clean = FileLog::shared() == nullptr && log.file() == nullptr && fs::is_empty(state);
            fs::remove_all(state);
            std::exit(clean ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvane::diagnostics
