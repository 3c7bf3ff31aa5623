#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "app/permissions/system_audio_probe.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/pulse/no_sound_server.hpp"
#include "test_support/pulse/pulse_daemon.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::permissions {
namespace {

namespace fs = std::filesystem;
using test_support::AppLogLines;
using test_support::joined;
using test_support::pulse::PulseDaemon;

class SystemAudioProbeTest : public testing::Test {
protected:
    void SetUp() override { setenv("TMPDIR", temporary.path().c_str(), 1); }
    void TearDown() override { unsetenv("TMPDIR"); }

    // What the probe leaves in the temporary directory.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temporary.path())) names.push_back(entry.path().filename());
        return names;
    }

    platform::TemporaryFolder temporary{"qvn-probe-test-"};
    AppLogLines log{"permissions"};
};

// The line of a finished probe: counts in decimal, the peak never shown.
void expectFinishedLine(const std::vector<std::string>& lines, const std::string& result) {
    ASSERT_FALSE(lines.empty());
    const std::regex line("notice: probe: " + result + "; callbacks [0-9]+ frames [0-9]+ peak <private>");
    EXPECT_TRUE(std::regex_match(lines.back(), line)) << joined(lines);
}

TEST_F(SystemAudioProbeTest, HearsItsTestSoundOnTheDefaultOutput) {
    PulseDaemon pulse;
    EXPECT_EQ(SystemAudioProbe::runBlocking(), SystemAudioProbe::Result::working());
    EXPECT_EQ(log.lines().size(), 1u) << joined(log.lines());
    expectFinishedLine(log.lines(), "working");
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
}

TEST_F(SystemAudioProbeTest, APlayerThatPlaysNothingLeavesOnlySilence) {
    PulseDaemon pulse;
    EXPECT_EQ(SystemAudioProbe::runBlocking({"true"}), SystemAudioProbe::Result::silent());
    expectFinishedLine(log.lines(), "silent");
}

TEST_F(SystemAudioProbeTest, APlayerThatCannotStartIsLoggedAndTheCountersStillDecide) {
    PulseDaemon pulse;
    EXPECT_EQ(SystemAudioProbe::runBlocking({"qvn-no-such-player"}), SystemAudioProbe::Result::silent());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u) << joined(lines);
    EXPECT_EQ(lines[0], "error: probe: couldn't play the test sound: No such file or directory");
    expectFinishedLine(lines, "silent");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SystemAudioProbeTest, AnotherProgramPlayingStillCountsWhenTheTestSoundFails) {
    PulseDaemon pulse;
    auto tone = pulse.playTone("qv_out");
    EXPECT_EQ(SystemAudioProbe::runBlocking({"qvn-no-such-player"}), SystemAudioProbe::Result::working());
}

TEST_F(SystemAudioProbeTest, NoCallbacksFromASuspendedOutputIsNoAudio) {
    PulseDaemon pulse;
    pulse.pactl({"suspend-sink", "qv_out", "1"});
    EXPECT_EQ(SystemAudioProbe::runBlocking({"true"}), SystemAudioProbe::Result::noAudio());
    expectFinishedLine(log.lines(), "noAudio");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SystemAudioProbeTest, WithoutASoundServerItFailsWithTheCapturesError) {
    const auto result = [] {
        const test_support::pulse::NoSoundServer noServer;
        return SystemAudioProbe::runBlocking();
    }();
    ASSERT_EQ(result.kind(), SystemAudioProbe::Result::Kind::failed);
    EXPECT_EQ(result.message().rfind("pa_context_connect failed", 0), 0u) << result.message();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"error: probe: couldn't start the system tap: " + result.message()});
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SystemAudioProbeTest, RunDeliversOnTheMainThreadWithoutBlockingIt) {
    PulseDaemon pulse;
    test_support::qt::ensureApplication();
    QObject context;
    std::optional<SystemAudioProbe::Result> result;
    SystemAudioProbe::run(&context, [&](SystemAudioProbe::Result value) { result = value; });
    EXPECT_FALSE(result.has_value());
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return result.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(*result, SystemAudioProbe::Result::working());
}

TEST(SystemAudioProbeResult, ComparesMessagesOfFailuresOnly) {
    using Result = SystemAudioProbe::Result;
    EXPECT_EQ(Result::failed("a"), Result::failed("a"));
    EXPECT_NE(Result::failed("a"), Result::failed("b"));
    EXPECT_NE(Result::silent(), Result::noAudio());
    EXPECT_EQ(Result::noAudio().caseName(), "noAudio");
}

}  // namespace
}  // namespace quorvane::permissions
