#include "app/capture/capture_error.hpp"
#include "app/capture/host_time.hpp"
#include "app/capture/manual_clock.hpp"
#include "app/capture/mic_capture.hpp"
#include "app/capture/tests/eventually.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace quorvane::capture {
namespace {

using test_support::pulse::PulseDaemon;
using test_support::pulse::SourceSpec;
using test_support::pulse::ToneOptions;

class MicCaptureTest : public testing::Test {
protected:

    PulseDaemon pulse{{{{"qv_out", 48000, 2}},
                       {{"qv_mic", 44100, 2, SourceSpec::Kind::fed}, {"qv_headset", 16000, 1, SourceSpec::Kind::fed}}}};
    platform::TemporaryFolder scratch{"quorvane-mic-"};
    const std::filesystem::path folder = scratch.path();
    test_support::AppLogLines log{"capture"};
};

TEST_F(MicCaptureTest, RecordsTheInputAtItsOwnRateAndChannels) {
    auto voice = pulse.playIntoSource("qv_mic", ToneOptions(300, 20, 44100, 2));
    MicCapture capture;
    capture.start(folder);
    ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().writtenFrames >= 44100; }));
    ASSERT_TRUE(capture.format().has_value());
    EXPECT_EQ(*capture.format(), (platform::audio::AudioFormat{44100, 2}));
    capture.stop();
    capture.stop();
    EXPECT_EQ(pulse.clientRecordStreams(), 0);

    const auto segments = capture.segments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].file, "mic.caf");
    EXPECT_GT(capture.stats().snapshot().peak, 0.3f);
    SF_INFO info{};
    SNDFILE* file = sf_open((folder / "mic.caf").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, capture.stats().snapshot().writtenFrames);
    sf_close(file);
}

TEST_F(MicCaptureTest, AMonitorIsNoMicrophoneAndFailsAfterOneRetry) {
    pulse.pactl({"set-default-source", "qv_out.monitor"});
    ManualClock clock;
    const uint64_t before = clock.now();
    MicCapture capture(clock);
    try {
        capture.start(folder);
        FAIL() << "recorded a monitor as the microphone";
    } catch (const CaptureError& error) {
        EXPECT_STREQ(error.what(), "No microphone is available.");
    }
    EXPECT_EQ(HostTime::delta(clock.now(), before), 0.5);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "error: mic start failed, retrying once: No microphone is available."});
    EXPECT_TRUE(capture.segments().empty());
    EXPECT_FALSE(capture.format().has_value());
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
}

TEST_F(MicCaptureTest, AStartThatWorksOnTheRetryGivesOneSegment) {
    pulse.pactl({"set-default-source", "qv_out.monitor"});
    ManualClock clock;
    clock.onSleep([&](double) { pulse.pactl({"set-default-source", "qv_mic"}); });  // plugged in meanwhile
    MicCapture capture(clock);
    capture.start(folder);
    capture.stop();
    ASSERT_EQ(capture.segments().size(), 1u);
    EXPECT_EQ(capture.segments()[0].file, "mic.caf");
    EXPECT_EQ(log.countStartingWith("error: mic start failed, retrying once"), 1u);
}

TEST_F(MicCaptureTest, ANewDefaultInputRestartsOnANewSegmentInItsFormat) {
    auto first = pulse.playIntoSource("qv_mic", ToneOptions(300, 20, 44100, 2));
    auto second = pulse.playIntoSource("qv_headset", ToneOptions(300, 20, 16000, 1));
    MicCapture capture;
    capture.start(folder);
    ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().callbacks > 0; }));
    pulse.pactl({"set-default-source", "qv_headset"});
    // On a starved machine the new segment can stall and restart once more, on a third segment
    // of the same input: what counts is the frames written since the change.
    ASSERT_TRUE(eventually([&] {
        const auto segments = capture.segments();
        int64_t written = 0;
        for (std::size_t k = 1; k < segments.size(); ++k) written += segments[k].stats->snapshot().writtenFrames;
        return segments.size() >= 2 && written > 8000;
    })) << test_support::joined(log.lines());
    capture.stop();

    EXPECT_TRUE(log.contains("notice: mic restart: configuration change")) << test_support::joined(log.lines());
    EXPECT_TRUE(log.contains("notice: mic restarted: segment 2 at <private> Hz")) << test_support::joined(log.lines());
    const auto segments = capture.segments();
    EXPECT_EQ(segments[1].file, "mic-002.caf");
    EXPECT_EQ(segments[1].expectedFormat, (platform::audio::AudioFormat{16000, 1}));
    // The segment that took the new input's frames (the second, or the one after it that a stall
    // started) is written in that input's format.
    std::size_t written = 1;
    while (written + 1 < segments.size() && segments[written].stats->snapshot().writtenFrames == 0) ++written;
    EXPECT_EQ(segments[written].expectedFormat, (platform::audio::AudioFormat{16000, 1}));
    EXPECT_EQ(segments[written].writer->format(), (platform::audio::AudioFormat{16000, 1}));
    // The first segment keeps describing the track.
    EXPECT_EQ(capture.format(), (platform::audio::AudioFormat{44100, 2}));
    EXPECT_TRUE(std::filesystem::exists(folder / segments[written].file));
}

TEST_F(MicCaptureTest, AFileThatCannotBeCreatedRestartsTheSegment) {
    auto first = pulse.playIntoSource("qv_mic", ToneOptions(300, 20, 44100, 2));
    auto second = pulse.playIntoSource("qv_headset", ToneOptions(300, 20, 16000, 1));
    ManualClock clock;
    MicCapture capture(clock);
    const auto recording = folder / "recording";
    std::filesystem::create_directory(recording);
    capture.start(recording);
    ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().writtenFrames > 0; }));
    std::filesystem::remove_all(recording);
    pulse.pactl({"set-default-source", "qv_headset"});
    ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().failedWrites > 0; })) << test_support::joined(log.lines());
    EXPECT_EQ(log.countStartingWith("error: mic segment file failed: sf_open failed: OSStatus -2"), 1u) << test_support::joined(log.lines());

    clock.advance(1);
    EXPECT_TRUE(log.contains("notice: mic restart: file writes failing (-2)")) << test_support::joined(log.lines());
    capture.stop();
    const auto segments = capture.segments();
    ASSERT_EQ(segments.size(), 3u);
    // The failed writer went quiet after its first buffer: one failed write per segment.
    EXPECT_EQ(segments[1].stats->snapshot().failedWrites, 1);
    EXPECT_EQ(segments[1].stats->snapshot().writtenFrames, 0);
}

TEST_F(MicCaptureTest, RetriesEverySecondUntilStopped) {
    auto voice = pulse.playIntoSource("qv_mic", ToneOptions(300, 20, 44100, 2));
    ManualClock clock;
    MicCapture capture(clock);
    capture.start(folder);
    ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().callbacks > 0; }));
    pulse.pactl({"set-default-source", "qv_out.monitor"});
    ASSERT_TRUE(eventually([&] {
        return log.contains("notice: mic restart attempt 1 failed: No microphone is available.");
    })) << test_support::joined(log.lines());
    clock.advance(1);
    EXPECT_TRUE(log.contains("notice: mic restart attempt 2 failed: No microphone is available."));
    capture.stop();
    const auto lines = log.lines().size();
    clock.advance(5);
    EXPECT_EQ(log.lines().size(), lines) << "a retry or a watchdog outlived stop: " << test_support::joined(log.lines());
    EXPECT_EQ(capture.segments().size(), 1u);
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
}

TEST_F(MicCaptureTest, DestroyingARunningCaptureStopsIt) {
    auto voice = pulse.playIntoSource("qv_mic", ToneOptions(300, 20, 44100, 2));
    {
        MicCapture capture;
        capture.start(folder);
        ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().callbacks > 0; }));
    }
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
}

}  // namespace
}  // namespace quorvane::capture
