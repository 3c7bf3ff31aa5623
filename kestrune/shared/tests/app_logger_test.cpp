#include "kestrune/shared/app_logger.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cctype>
#include <unistd.h>

#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune {
namespace {

// Redirects a file descriptor into a pipe for the lifetime of the object.
class CapturedDescriptor {
public:
    explicit CapturedDescriptor(int fd) : fd_(fd) {
        fflush(nullptr);
        EXPECT_EQ(pipe(pipe_), 0);
        saved_ = dup(fd_);
        dup2(pipe_[1], fd_);
    }
    ~CapturedDescriptor() { restore(); }
    std::string text() {
        restore();
        std::string all;
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipe_[0], buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
        return all;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        fflush(nullptr);
        dup2(saved_, fd_);
        close(saved_);
        close(pipe_[1]);
        saved_ = -1;
    }
    int fd_;
    int pipe_[2]{-1, -1};
    int saved_ = -1;
};

// "[HH:mm:ss.SSS"
bool looksLikeClock(const std::string& text) {
    const std::string shape = "[dd:dd:dd.ddd";
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

class AppLoggerTest : public ::testing::Test {
protected:
    void SetUp() override { AppLogger::setMirrorsToConsole(true); }
    testing::CapturedLog captured;
};

struct RouteCase {
    AppLogger::Level minimum;
    AppLogger::Level level;
    bool mirrors;
    bool expectSystemLog;
    const char* expectMirrorName;  // nullptr: not mirrored
};

class LoggerRouting : public AppLoggerTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(LoggerRouting, SendsEachLevelWhereItBelongs) {
    const auto& c = GetParam();
    AppLogger::setMinimumLevel(c.minimum);
    AppLogger::setMirrorsToConsole(c.mirrors);
    const AppLogger logger("ModelRegistry");
    std::string mirrored;
    {
        CapturedDescriptor standardError(STDERR_FILENO);
        switch (c.level) {
        case AppLogger::Level::debug: logger.debug("m"); break;
        case AppLogger::Level::info: logger.info("m"); break;
        case AppLogger::Level::notice: logger.notice("m"); break;
        case AppLogger::Level::warning: logger.warning("m"); break;
        case AppLogger::Level::error: logger.error("m"); break;
        case AppLogger::Level::fault: logger.fault("m"); break;
        }
        mirrored = standardError.text();
    }
    const auto entries = captured.log().entries();
    ASSERT_EQ(entries.size(), c.expectSystemLog ? 1u : 0u);
    if (c.expectSystemLog) {
        EXPECT_EQ(entries[0].type, AppLogger::systemLogType(c.level));
    }
    if (c.expectMirrorName) {
        EXPECT_NE(mirrored.find(std::string("] [") + c.expectMirrorName + "] [Kestrune.ModelRegistry] m\n"),
                  std::string::npos)
            << mirrored;
    } else {
        EXPECT_EQ(mirrored, "");
    }
}

using L = AppLogger::Level;
INSTANTIATE_TEST_SUITE_P(Levels, LoggerRouting, ::testing::Values(
    RouteCase{L::debug, L::debug, true, true, nullptr},
    RouteCase{L::debug, L::info, true, true, nullptr},
    RouteCase{L::debug, L::notice, true, true, nullptr},
    RouteCase{L::debug, L::warning, true, true, "WARN"},
    RouteCase{L::debug, L::error, true, true, "ERROR"},
    RouteCase{L::debug, L::fault, true, true, "FAULT"},
    RouteCase{L::error, L::warning, true, false, nullptr},
    RouteCase{L::error, L::error, true, true, "ERROR"},
    RouteCase{L::error, L::fault, true, true, "FAULT"},
    RouteCase{L::debug, L::fault, false, true, nullptr},
    RouteCase{L::debug, L::notice, false, true, nullptr}));

TEST_F(AppLoggerTest, WarningAndErrorShareTheSystemLogsErrorType) {
    EXPECT_EQ(AppLogger::systemLogType(L::warning), SystemLog::Type::error);
    EXPECT_EQ(AppLogger::systemLogType(L::error), SystemLog::Type::error);
    EXPECT_EQ(AppLogger::systemLogType(L::notice), SystemLog::Type::defaultType);
    EXPECT_EQ(AppLogger::systemLogType(L::fault), SystemLog::Type::fault);
}

TEST_F(AppLoggerTest, MirroredLineHasTimeLevelAndCategoryWhateverTheSubsystem) {
    const AppLogger logger("com.kestrune.tts", "G2PModel");
    CapturedDescriptor standardError(STDERR_FILENO);
    logger.error("100% done %s %d");
    const auto line = standardError.text();
    const std::string rest = "] [ERROR] [Kestrune.G2PModel] 100% done %s %d\n";
    ASSERT_EQ(line.size(), 13 + rest.size()) << line;
    EXPECT_EQ(line.substr(13), rest);
    EXPECT_TRUE(looksLikeClock(line.substr(0, 13))) << line;
    const auto entries = captured.log().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].subsystem, "com.kestrune.tts");
    EXPECT_EQ(entries[0].message, "100% done %s %d");
}

TEST_F(AppLoggerTest, ConsoleLineShowsLocalClockWithMilliseconds) {
    setenv("TZ", "UTC", 1);
    tzset();
    const auto time = std::chrono::system_clock::time_point(std::chrono::milliseconds(3723004));  // 01:02:03.004
    EXPECT_EQ(AppLogger::consoleLine(L::warning, "DownloadUtils", "a\nb", time),
              "[01:02:03.004] [WARN] [Kestrune.DownloadUtils] a\nb\n");
}

TEST_F(AppLoggerTest, LoggerKeepsTheSubsystemItWasMadeWith) {
    const auto previous = AppLogger::defaultSubsystem();
    const AppLogger before("Before");
    AppLogger::setDefaultSubsystem("org.example");
    const AppLogger after("After");
    AppLogger::setDefaultSubsystem(previous);
    EXPECT_EQ(before.subsystem(), "com.ambrevo");
    EXPECT_EQ(after.subsystem(), "org.example");
}

TEST(AppLoggerLevel, OnlyRawValuesZeroToFiveMakeALevel) {
    EXPECT_EQ(AppLogger::level(0), L::debug);
    EXPECT_EQ(AppLogger::level(5), L::fault);
    EXPECT_EQ(AppLogger::level(6), std::nullopt);
    EXPECT_EQ(AppLogger::level(-1), std::nullopt);
}

TEST_F(AppLoggerTest, FailedStandardErrorWriteIsReportedOnStandardOutput) {
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const int savedError = dup(STDERR_FILENO);
    std::string printed;
    {
        CapturedDescriptor standardOutput(STDOUT_FILENO);
        dup2(full, STDERR_FILENO);
        AppLogger("DownloadUtils").warning("disk gone");
        LogConsole::shared().write(L::error, "DownloadUtils", "again");
        dup2(savedError, STDERR_FILENO);
        printed = standardOutput.text();
    }
    close(savedError);
    close(full);
    EXPECT_EQ(printed, std::string("Failed to write to stderr: ") + strerror(ENOSPC) +
                           "\nFatal: Failed to write to standard error. Underlying error: " + strerror(ENOSPC) + "\n");
    EXPECT_EQ(captured.log().messages(), std::vector<std::string>{"disk gone"});
}

}  // namespace
}  // namespace kestrune
