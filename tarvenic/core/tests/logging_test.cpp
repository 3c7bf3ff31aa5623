#include "tarvenic/core/logging.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvenic {
namespace {

using Level = Logging::LogLevel;
using Type = Logging::OSLogType;

// The shared logger is process-wide: every test starts and ends silent.
class LoggingTest : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        Logging::updateLogLevel(Level::none);
        Logging::updateCallback(nullptr);
    }
    void collect() {
        Logging::updateCallback([this](const std::string& text) { received.push_back(text); });
    }
    std::vector<std::string> received;
};

struct LevelCase {
    Level level;
    Type type;
    bool written;
};

class LoggingLevels : public LoggingTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(LoggingLevels, WritesOnlyAtOrAboveTheCurrentLevel) {
    const LevelCase c = GetParam();
    Logging::updateLogLevel(c.level);
    collect();
    Logging::shared().log({"message"}, " ", std::nullopt, c.type);
    EXPECT_EQ(received.size(), c.written ? 1u : 0u)
        << "level " << static_cast<int>(c.level) << " type " << static_cast<int>(c.type);
}

INSTANTIATE_TEST_SUITE_P(Table, LoggingLevels, testing::Values(
    LevelCase{Level::none, Type::error, false},
    LevelCase{Level::none, Type::fault, false},
    LevelCase{Level::none, Type::debug, false},
    LevelCase{Level::error, Type::debug, false},
    LevelCase{Level::error, Type::info, false},
    LevelCase{Level::error, Type::error, true},
    LevelCase{Level::error, Type::fault, true},
    LevelCase{Level::error, Type::defaultType, false},
    LevelCase{Level::info, Type::defaultType, true},
    LevelCase{Level::info, Type::debug, false},
    LevelCase{Level::debug, Type::debug, true},
    LevelCase{Level::debug, Type::defaultType, true}));

// Enabling only ever widens what is written: a quieter ask keeps the level set before.
TEST_F(LoggingTest, EnablingALevelNeverSilencesALowerOne) {
    const struct {
        Level before, enabled, after;
    } cases[] = {{Level::none, Level::error, Level::error}, {Level::none, Level::none, Level::none},
                 {Level::info, Level::none, Level::info},   {Level::info, Level::error, Level::info},
                 {Level::info, Level::debug, Level::debug}, {Level::debug, Level::info, Level::debug}};
    for (const auto& c : cases) {
        Logging::updateLogLevel(c.before);
        Logging::enableLogLevel(c.enabled);
        EXPECT_EQ(Logging::shared().logLevel(), c.after)
            << static_cast<int>(c.before) << " then " << static_cast<int>(c.enabled);
    }
}

TEST_F(LoggingTest, JoinsItemsWithSeparatorAndOptionalTerminator) {
    Logging::updateLogLevel(Level::debug);
    collect();
    Logging::debug(1, "a", 2.5);
    Logging::shared().log({"1", "a", "2.5"}, " ", std::string_view("\n"), Type::info);
    Logging::shared().log({}, " ", std::nullopt, Type::info);
    Logging::info(true, 3.0f);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0], "1 a 2.5");
    EXPECT_EQ(received[1], "1 a 2.5\n");
    EXPECT_EQ(received[2], "");
    EXPECT_EQ(received[3], "true 3.0");
}

TEST_F(LoggingTest, CallbackReplacesTheSystemLogUntilCleared) {
    Logging::updateLogLevel(Level::info);
    collect();
    testing::internal::CaptureStderr();
    Logging::info("to callback");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(received, std::vector<std::string>{"to callback"});

    Logging::updateCallback(nullptr);
    testing::internal::CaptureStderr();
    Logging::info("to system log");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("to system log"), std::string::npos) << written;
    EXPECT_EQ(received.size(), 1u);
}

// Counts how often the logger turns it into text.
struct Probe {
    int* count;
    friend std::ostream& operator<<(std::ostream& out, const Probe& p) {
        ++*p.count;
        return out << "probe";
    }
};

TEST_F(LoggingTest, NothingIsDescribedBelowTheLevel) {
    int described = 0;
    Logging::updateLogLevel(Level::error);
    collect();
    Logging::debug(Probe{&described});
    EXPECT_EQ(described, 0);
    Logging::error(Probe{&described});
    EXPECT_EQ(described, 1);
    EXPECT_EQ(received, std::vector<std::string>{"probe"});
}

TEST_F(LoggingTest, CallbackMayLogAgainWithoutDeadlock) {
    Logging::updateLogLevel(Level::info);
    Logging::updateCallback([this](const std::string& text) {
        received.push_back(text);
        if (text == "outer") {
            Logging::updateLogLevel(Level::error);
            Logging::error("inner");
        }
    });
    Logging::info("outer");
    EXPECT_EQ(received, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(LoggingTest, IsLoggingEnabledFollowsTheLevel) {
    EXPECT_FALSE(Logging::isLoggingEnabled());
    EXPECT_FALSE(Logging::isLoggingEnabled(Level::none));
    Logging::updateLogLevel(Level::info);
    EXPECT_TRUE(Logging::isLoggingEnabled());
    EXPECT_TRUE(Logging::isLoggingEnabled(Level::none));
    EXPECT_TRUE(Logging::isLoggingEnabled(Level::error));
    EXPECT_FALSE(Logging::isLoggingEnabled(Level::debug));
}

TEST(LoggingLevel, RawValuesOutsideOneToFourGiveNoLevel) {
    EXPECT_EQ(Logging::logLevel(0), std::nullopt);
    EXPECT_EQ(Logging::logLevel(5), std::nullopt);
    EXPECT_EQ(Logging::logLevel(4), Level::none);
    EXPECT_EQ(Logging::logLevel(1), Level::debug);
}

TEST_F(LoggingTest, MemoryUsageLineOnlyAtDebug) {
    collect();
    Logging::updateLogLevel(Level::info);
    Logging::logCurrentMemoryUsage("Loading audio");
    EXPECT_TRUE(received.empty());

    Logging::updateLogLevel(Level::debug);
    Logging::logCurrentMemoryUsage("Loading audio");
    ASSERT_EQ(received.size(), 1u);
    const std::string prefix = "Loading audio - Memory usage: ";
    ASSERT_EQ(received[0].rfind(prefix, 0), 0u) << received[0];
    const std::string number = received[0].substr(prefix.size(), received[0].size() - prefix.size() - 3);
    EXPECT_EQ(received[0].substr(received[0].size() - 3), " MB");
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
    EXPECT_GT(Logging::getMemoryUsage(), 0u);
}

TEST(LoggingFormat, TimeWithPercentage) {
    EXPECT_EQ(Logging::formatTimeWithPercentage(0.5, 4, 2000), "  500.00 ms /      4 runs (  125.00 ms/run) 25.00%");
    EXPECT_EQ(Logging::formatTimeWithPercentage(0.5, 0, 2000), "  500.00 ms /      0 runs (    0.00 ms/run) 25.00%");
}

}  // namespace
}  // namespace tarvenic
