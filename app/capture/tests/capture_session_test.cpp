#include "app/capture/capture_error.hpp"
#include "app/capture/capture_session.hpp"
#include "app/capture/core_audio_error.hpp"
#include "app/capture/tests/eventually.hpp"
#include "test_support/app_log/app_log_lines.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

namespace quorvane::capture {
namespace {

using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;
using test_support::pulse::ToneOptions;

class CaptureSessionTest : public testing::Test {
protected:

    PulseDaemon pulse{{{{"qv_out", 48000, 2}}, {{"qv_mic", 44100, 2, SourceSpec::Kind::fed}}}};
    platform::TemporaryFolder scratch{"quorvane-session-"};
    const std::filesystem::path folder = scratch.path();
    test_support::AppLogLines log{"capture"};
};

TEST_F(CaptureSessionTest, RecordsBothTracksAndDescribesThem) {
    auto other = pulse.playTone("qv_out", ToneOptions(440, 20));
    auto voice = pulse.playIntoSource("qv_mic", ToneOptions(300, 20, 44100, 2));
    auto* system = new SystemAudioCapture();
    auto* mic = new MicCapture();
    CaptureSession session(folder, std::unique_ptr<SystemAudioCapture>(system), std::unique_ptr<MicCapture>(mic));
    const auto began = std::chrono::steady_clock::now();
    const auto started = session.start();
    EXPECT_EQ(started.system, (storage::RecordingMeta::Track{48000, 1, {"system.caf"}, std::nullopt}));
    EXPECT_EQ(started.mic, (storage::RecordingMeta::Track{44100, 2, {"mic.caf"}, std::nullopt}));
    EXPECT_EQ(started.outputDeviceUID, "qv_out");
    EXPECT_TRUE(log.contains("notice: started: system <private> Hz \u00D7 1 ch, 4 B/frame, flags 9, output qv_out"))
        << test_support::joined(log.lines());

    ASSERT_TRUE(eventually([&] {
        return system->stats().snapshot().writtenFrames > 48000 && mic->stats().snapshot().writtenFrames > 44100;
    }));
    const auto checkpoint = session.snapshot(false);
    EXPECT_GT(checkpoint.durationSec, 1.0);

    const auto finished = session.stop();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(finished.durationSec, checkpoint.durationSec);
    // A null sink renders a little ahead of real time, hence the slack.
    EXPECT_LE(finished.durationSec, elapsed + 0.5);
    EXPECT_LT(std::fabs(finished.micOffsetSeconds), 2.0);
    EXPECT_EQ(finished.system.segments, std::vector<std::string>{"system.caf"});
    EXPECT_EQ(finished.mic.segments, std::vector<std::string>{"mic.caf"});
    EXPECT_EQ(finished.mic.sampleRate, 44100);
    EXPECT_EQ(finished.mic.channels, 2);
    EXPECT_GT(finished.systemPeak, 0.3f);
    EXPECT_EQ(finished.systemSilentRebuilds, 0);
    EXPECT_EQ(finished.systemLostSec, 0);
    EXPECT_EQ(finished.micLostSec, 0);
    EXPECT_EQ(log.countStartingWith("notice: stopped: system callbacks "), 1u);
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
    // A snapshot after stop gives the same tracks.
    EXPECT_EQ(session.snapshot(false).system, finished.system);
}

TEST_F(CaptureSessionTest, AMicrophoneFailureStopsTheSystemCaptureAgain) {
    pulse.pactl({"set-default-source", "qv_out.monitor"});
    ManualClock clock;  // the microphone's 0.5 s retry passes at once
    auto* system = new SystemAudioCapture();
    CaptureSession session(folder, std::unique_ptr<SystemAudioCapture>(system),
                           std::make_unique<MicCapture>(clock));
    EXPECT_THROW(session.start(), CaptureError);
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
    EXPECT_EQ(system->segments().size(), 1u);
    EXPECT_EQ(log.countStartingWith("notice: started:"), 0u);
}

TEST_F(CaptureSessionTest, ASystemFailureLeavesTheMicrophoneUntouched) {
    auto* mic = new MicCapture();
    CaptureSession session(folder / "missing", std::make_unique<SystemAudioCapture>(),
                           std::unique_ptr<MicCapture>(mic));
    EXPECT_THROW(session.start(), CoreAudioError);
    EXPECT_TRUE(mic->segments().empty());
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
}

}  // namespace
}  // namespace quorvane::capture
