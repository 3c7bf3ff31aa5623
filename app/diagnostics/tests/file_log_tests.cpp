#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/diagnostics/file_log.hpp"
#include "app/diagnostics/tests/test_date.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::diagnostics {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string contents(const fs::path& file) { return platform::readFile(file); }

void writeBytes(const fs::path& file, std::size_t count, char fill = 'x') {
    platform::writeFileAtomically(file, std::string(count, fill));
}

// The whole line for a message at a fixed time, as FileLog writes it.
std::string lineOf(const std::string& message) {
    return FileLog::line("notice", "app", message, at("2026-12-15T06:55:03.123Z"));
}

TEST(FileLogLine, FormatsTimeLevelCategoryAndMessage) {
    struct Case {
        const char* date;
        const char* level;
        const char* category;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"2026-12-15T06:55:03.123Z", "notice", "app", "quit", "2026-12-15T06:55:03.123Z notice [app] quit\n"},
        {"2026-12-15T06:55:03Z", "error", "login-item", "x", "2026-12-15T06:55:03.000Z error [login-item] x\n"},
        // Milliseconds are cut, never rounded up into the next second.
        {"2026-12-31T23:59:59.9999Z", "notice", "export", "a", "2026-12-31T23:59:59.999Z notice [export] a\n"},
        {"2026-12-15T07:55:03.5+01:00", "notice", "mute", "two\nlines", "2026-12-15T06:55:03.500Z notice [mute] two\nlines\n"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(FileLog::line(row.level, row.category, row.message, at(row.date)), row.line) << row.date;
    }
}

class FileLogTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
    fs::path logs = folder.path() / "state" / "logs";
    fs::path current = logs / "Quorvane.log";
    fs::path first = logs / "Quorvane.1.log";
    fs::path second = logs / "Quorvane.2.log";
};

TEST_F(FileLogTest, TouchesNothingUntilTheFirstLineThenWritesPrivately) {
    FileLog log(logs, 1'000'000, 3);
    log.flush();
    EXPECT_FALSE(fs::exists(logs));
    EXPECT_TRUE(log.files().empty());

    log.append("notice", "app", "quit", at("2026-12-15T06:55:03.123Z"));
    log.flush();
    EXPECT_EQ(contents(current), "2026-12-15T06:55:03.123Z notice [app] quit\n");
    EXPECT_EQ(fs::status(logs).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(current).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileLogTest, ContinuesTheFileOfAnEarlierRun) {
    platform::createPrivateDirectories(logs);
    platform::writeFileAtomically(current, "earlier\n");
    {
        FileLog log(logs, 1'000'000, 3);
        log.append("error", "capture", "again", at("2026-12-15T06:55:03.123Z"));
    }  // the destructor writes what was queued
    EXPECT_EQ(contents(current), "earlier\n2026-12-15T06:55:03.123Z error [capture] again\n");
}

TEST_F(FileLogTest, RotatesOnlyWhenTheLineWouldPassTheLimit) {
    const std::string message = "hello";
    const std::size_t lineSize = lineOf(message).size();
    platform::createPrivateDirectories(logs);
    writeBytes(current, 1'000'000 - lineSize);
    writeBytes(first, 10, '1');
    writeBytes(second, 10, '2');

    FileLog log(logs, 1'000'000, 3);
    log.append("notice", "app", message, at("2026-12-15T06:55:03.123Z"));  // reaches the limit exactly
    log.flush();
    EXPECT_EQ(fs::file_size(current), 1'000'000u);
    EXPECT_EQ(contents(first), std::string(10, '1'));

    log.append("notice", "app", "h", at("2026-12-15T06:55:03.123Z"));  // one byte more would pass it
    log.flush();
    EXPECT_EQ(contents(current), lineOf("h"));
    EXPECT_EQ(fs::file_size(first), 1'000'000u);
    EXPECT_EQ(contents(second), std::string(10, '1'));  // the old .2 is gone
    EXPECT_EQ(log.files(), (std::vector<fs::path>{current, first, second}));
}

TEST_F(FileLogTest, RotationWithOnlyTheCurrentFileKeepsTwo) {
    FileLog log(logs, 100, 3);
    log.append("notice", "app", std::string(60, 'a'), at("2026-12-15T06:55:03Z"));
    log.append("notice", "app", "b", at("2026-12-15T06:55:04Z"));
    EXPECT_EQ(log.files(), (std::vector<fs::path>{current, first}));
    EXPECT_EQ(contents(first), FileLog::line("notice", "app", std::string(60, 'a'), at("2026-12-15T06:55:03Z")));
    EXPECT_EQ(contents(current), FileLog::line("notice", "app", "b", at("2026-12-15T06:55:04Z")));
}

TEST_F(FileLogTest, ALineLongerThanTheLimitGoesWholeIntoAFreshFile) {
    const std::string huge(2'000'000, 'z');
    FileLog log(logs, 1'000'000, 3);
    log.append("notice", "app", huge, at("2026-12-15T06:55:03Z"));
    log.flush();
    EXPECT_EQ(fs::file_size(current), lineOf(huge).size());
    EXPECT_FALSE(fs::exists(first));

    log.append("notice", "app", "next", at("2026-12-15T06:55:03.123Z"));
    log.flush();
    EXPECT_EQ(contents(current), lineOf("next"));
    EXPECT_EQ(fs::file_size(first), lineOf(huge).size());
}

TEST_F(FileLogTest, AnUnwritableFolderDropsLinesSilently) {
    platform::writeFileAtomically(folder.path() / "state", "a file where the folder should be");
    FileLog log(logs, 1'000'000, 3);
    log.append("error", "app", "lost", at("2026-12-15T06:55:03Z"));
    log.flush();
    EXPECT_TRUE(log.files().empty());
}

TEST_F(FileLogTest, ALinkInPlaceOfTheLogIsNotFollowed) {
    platform::createPrivateDirectories(logs);
    const fs::path target = folder.path() / "elsewhere";
    platform::writeFileAtomically(target, "");
    fs::create_symlink(target, current);
    FileLog log(logs, 1'000'000, 3);
    log.append("notice", "app", "secret", at("2026-12-15T06:55:03Z"));
    log.flush();
    EXPECT_EQ(contents(target), "");
}

TEST_F(FileLogTest, LinesFromManyThreadsStayWholeAndInEachThreadsOrder) {
    FileLog log(logs, 1'000'000, 3);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i) {
                log.append("notice", "app", "t" + std::to_string(t) + " " + std::to_string(i),
                           at("2026-12-15T06:55:03Z"));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    log.flush();

    const std::string text = contents(current);
    int next[4] = {0, 0, 0, 0};
    std::size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        const std::string prefix = "2026-12-15T06:55:03.000Z notice [app] t";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const int thread = line[prefix.size()] - '0';
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, 4);
        EXPECT_EQ(line.substr(prefix.size() + 2), std::to_string(next[thread]++)) << line;
        start = end + 1;
        ++lines;
    }
    EXPECT_EQ(lines, 800);
}

}  // namespace
}  // namespace quorvane::diagnostics
