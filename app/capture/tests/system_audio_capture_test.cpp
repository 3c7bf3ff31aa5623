#include "app/capture/core_audio_error.hpp"
#include "app/capture/manual_clock.hpp"
#include "app/capture/system_audio_capture.hpp"
#include "app/capture/tests/eventually.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/pulse/no_sound_server.hpp"
#include "test_support/pulse/pulse_daemon.hpp"

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <sndfile.h>

namespace quorvane::capture {
namespace {

using test_support::pulse::PulseDaemon;
using test_support::pulse::ToneOptions;

struct CafFile {
    int rate = 0;
    int channels = 0;
    int64_t frames = 0;
    int format = 0;
    float peak = 0;
};

CafFile readCaf(const std::filesystem::path& path) {
    CafFile result;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return result;
    result.rate = info.samplerate;
    result.channels = info.channels;
    result.frames = info.frames;
    result.format = info.format;
    std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(file, samples.data(), info.frames);
    for (float s : samples) result.peak = std::max(result.peak, std::fabs(s));
    sf_close(file);
    return result;
}

class SystemAudioCaptureTest : public testing::Test {
protected:

    PulseDaemon pulse{{{{"qv_out", 48000, 2}, {"qv_alt", 44100, 2}}}};
    platform::TemporaryFolder scratch{"quorvane-capture-"};
    const std::filesystem::path folder = scratch.path();
    test_support::AppLogLines log{"capture"};
    const std::filesystem::path recording = folder / "recording";

    // Starts `capture` into "recording" with no other program playing, so that only a stall or
    // a change of device rebuilds its tap.
    void startUnheard(SystemAudioCapture& capture) {
        capture.setSomeonePlaying([] { return false; });
        std::filesystem::create_directory(recording);
        capture.start(recording);
    }
    // Starts `capture` as above, then takes its folder away and moves the default sink, so that
    // every rebuild fails; true once the first one has.
    bool startAnOutage(SystemAudioCapture& capture) {
        startUnheard(capture);
        if (!eventually([&] { return capture.stats().snapshot().callbacks > 0; })) return false;
        std::filesystem::remove_all(recording);
        pulse.pactl({"set-default-sink", "qv_alt"});
        return eventually([&] { return log.countStartingWith("notice: system tap rebuild attempt 1 failed: sf_open") == 1; });
    }
};

TEST_F(SystemAudioCaptureTest, RecordsWhatIsPlayedAsMonoSixteenBitAtTheSinkRate) {
    auto tone = pulse.playTone("qv_out", ToneOptions(440, 20));
    SystemAudioCapture capture;
    capture.start(folder);
    EXPECT_EQ(capture.outputDeviceUID(), "qv_out");
    EXPECT_EQ(capture.format(), StreamDescription::float32(48000, 1));
    ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().writtenFrames >= 3 * 48000; }));
    capture.stop();

    const auto stats = capture.stats().snapshot();
    EXPECT_GT(stats.peak, 0.3f);
    EXPECT_EQ(stats.failedWrites, 0);
    EXPECT_GT(stats.callbacks, 0);
    const auto segments = capture.segments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].file, "system.caf");
    EXPECT_EQ(segments[0].stats->snapshot().writtenFrames, stats.writtenFrames);

    const auto caf = readCaf(folder / "system.caf");
    EXPECT_EQ(caf.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE);
    EXPECT_EQ(caf.rate, 48000);
    EXPECT_EQ(caf.channels, 1);
    EXPECT_EQ(caf.frames, stats.writtenFrames);
    EXPECT_GT(caf.peak, 0.3f);
    EXPECT_EQ(pulse.clientRecordStreams(), 0) << "stop left a stream behind";
}

TEST_F(SystemAudioCaptureTest, ADefaultOutputSwitchStartsTheNextSegmentOnTheNewDevice) {
    auto tone = pulse.playTone("qv_alt", ToneOptions(440, 20, 44100));
    SystemAudioCapture capture;
    capture.start(folder);
    ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().callbacks > 0; }));
    pulse.pactl({"set-default-sink", "qv_alt"});
    ASSERT_TRUE(eventually([&] { return capture.segments().size() == 2; })) << test_support::joined(log.lines());
    ASSERT_TRUE(eventually([&] { return capture.segments()[1].stats->snapshot().writtenFrames > 44100; }));
    capture.stop();

    EXPECT_TRUE(log.contains("notice: system tap rebuild: output device changed")) << test_support::joined(log.lines());
    EXPECT_TRUE(log.contains("notice: system tap rebuilt: segment 2, output qv_alt")) << test_support::joined(log.lines());
    const auto segments = capture.segments();
    EXPECT_EQ(segments[1].file, "system-002.caf");
    EXPECT_EQ(segments[1].outputDeviceUID, "qv_alt");
    EXPECT_EQ(segments[1].format.sampleRate, 44100);
    EXPECT_GT(segments[1].startHostTime, segments[0].startHostTime);
    // The first segment still describes the capture.
    EXPECT_EQ(capture.outputDeviceUID(), "qv_out");
    EXPECT_EQ(capture.format().sampleRate, 48000);
    const auto second = readCaf(folder / "system-002.caf");
    EXPECT_EQ(second.rate, 44100);
    EXPECT_GT(second.peak, 0.3f);
}

TEST_F(SystemAudioCaptureTest, AFailedStartLeavesNothingBehind) {
    SystemAudioCapture capture;
    try {
        capture.start(folder / "missing");
        FAIL() << "started in a missing folder";
    } catch (const CoreAudioError& error) {
        EXPECT_EQ(error.call(), "sf_open");
    }
    EXPECT_TRUE(capture.segments().empty());
    EXPECT_EQ(capture.format(), StreamDescription{});
    EXPECT_EQ(capture.outputDeviceUID(), "");
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
    capture.stop();
    capture.stop();
}

TEST_F(SystemAudioCaptureTest, ANewTriggerSupersedesPendingRetriesUntilARebuildWorks) {
    ManualClock clock;
    SystemAudioCapture capture(clock);
    ASSERT_TRUE(startAnOutage(capture)) << test_support::joined(log.lines());
    clock.advance(1);  // the retry of the same generation
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild attempt 2 failed: sf_open"), 1u) << test_support::joined(log.lines());
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild: stalled"), 0u);
    clock.advance(1);  // the last buffer is over 2 s old: a new generation starts at attempt 1
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild: stalled"), 1u) << test_support::joined(log.lines());
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild attempt 1 failed"), 2u) << test_support::joined(log.lines());
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild attempt 3 failed"), 0u) << "a stale retry ran";

    std::filesystem::create_directory(recording);
    clock.advance(1);
    EXPECT_TRUE(log.contains("notice: system tap rebuilt: segment 2, output qv_alt")) << test_support::joined(log.lines());
    capture.stop();
    EXPECT_EQ(capture.segments().size(), 2u);
}

// A rebuild that fails every time while the stream stays stalled (a device gone for good): each
// stall starts the attempts again, so the log is capped per outage, not per trigger: the first 30
// failures, one line saying it goes on, then nothing until a rebuild works; a later outage is
// logged again from its start.
TEST_F(SystemAudioCaptureTest, AnOutageThatLastsLogsItsFirstFailuresThenOneLine) {
    ManualClock clock;
    SystemAudioCapture capture(clock);
    ASSERT_TRUE(startAnOutage(capture)) << test_support::joined(log.lines());
    for (int second = 0; second < 90; ++second) clock.advance(1);

    const auto lines = log.lines();
    const auto failed = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("notice: system tap rebuild attempt ") && line.find(" failed: ") != std::string::npos;
    });
    EXPECT_EQ(failed, 30) << test_support::joined(lines);
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild still failing after 30 attempts; tried on without a line each "
                                    "until it works: sf_open failed"), 1u)
        << test_support::joined(lines);
    EXPECT_LE(log.countStartingWith("notice: system tap rebuild: "), 30u) << "the triggers too";
    EXPECT_LE(lines.size(), 62u) << test_support::joined(lines);

    std::filesystem::create_directory(recording);
    clock.advance(1);
    ASSERT_TRUE(eventually([&] { return log.countStartingWith("notice: system tap rebuilt: segment 2") == 1; }))
        << test_support::joined(log.lines());

    const auto firsts = log.countStartingWith("notice: system tap rebuild attempt 1 failed");
    std::filesystem::remove_all(recording);
    pulse.pactl({"set-default-sink", "qv_out"});
    EXPECT_TRUE(eventually([&] { return log.countStartingWith("notice: system tap rebuild attempt 1 failed") == firsts + 1; }))
        << "the next outage is logged from its start: " << test_support::joined(log.lines());
    capture.stop();
}

TEST_F(SystemAudioCaptureTest, OnlyZerosWhileAnotherProgramPlaysRebuildsAfterTwentyFourSeconds) {
    auto zeros = pulse.playZeros("qv_out");
    ManualClock clock;
    SystemAudioCapture capture(clock);
    capture.start(folder);
    // One virtual second at a time, each after a fresh buffer, so the stream never
    // looks stalled; the silence watchdog alone decides.
    for (int second = 1; second <= 24; ++second) {
        const auto callbacks = capture.stats().snapshot().callbacks;
        ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().callbacks > callbacks; }));
        clock.advance(1);
        if (second < 24) {
            ASSERT_EQ(log.countStartingWith("notice: system tap rebuild"), 0u) << "at " << second << " s";
        }
    }
    EXPECT_EQ(log.lines().front(), "notice: system tap rebuild: only zeros while another app plays (1 in a row)")
        << test_support::joined(log.lines());
    EXPECT_EQ(capture.silentRebuilds(), 1);
    ASSERT_EQ(capture.segments().size(), 2u);
    EXPECT_EQ(capture.segments()[1].file, "system-002.caf");
    EXPECT_EQ(capture.stats().snapshot().peak, 0.0f);
}

TEST_F(SystemAudioCaptureTest, GivesUpAfterThirtyFailedAttemptsWhenNothingElseReports) {
    // A suspended device delivers no buffer, so the stall watchdog has nothing to report
    // and only the retries of the one generation run.
    pulse.pactl({"suspend-sink", "qv_out", "1"});
    ManualClock clock;
    SystemAudioCapture capture(clock);
    startUnheard(capture);
    std::filesystem::remove_all(recording);
    pulse.pactl({"set-default-sink", "qv_alt"});
    ASSERT_TRUE(eventually([&] { return log.countStartingWith("notice: system tap rebuild attempt 1 failed") == 1; }));

    clock.advance(29);
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild attempt 30 failed: sf_open failed: OSStatus -2"), 1u)
        << test_support::joined(log.lines());
    EXPECT_TRUE(log.contains("error: system tap rebuild failed after 30 attempts: sf_open failed: OSStatus -2"));
    clock.advance(10);
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild attempt 31"), 0u);
    EXPECT_EQ(log.countStartingWith("notice: system tap rebuild:"), 1u) << "no other trigger fired";
    capture.stop();
}

TEST_F(SystemAudioCaptureTest, DestroyingARunningCaptureStopsIt) {
    {
        SystemAudioCapture capture;
        capture.start(folder);
        ASSERT_TRUE(eventually([&] { return capture.stats().snapshot().callbacks > 0; }));
    }
    EXPECT_EQ(pulse.clientRecordStreams(), 0);
}

TEST(SystemAudioCaptureWithoutServer, StartFailsWithTheConnectionError) {
    const test_support::pulse::NoSoundServer noServer;
    SystemAudioCapture capture;
    try {
        capture.start("/tmp");
        FAIL() << "started without a server";
    } catch (const CoreAudioError& error) {
        EXPECT_EQ(error.call(), "pa_context_connect");
    }
}

}  // namespace
}  // namespace quorvane::capture
