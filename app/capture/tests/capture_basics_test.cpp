#include "app/capture/async_segment_file.hpp"
#include "app/capture/capture_error.hpp"
#include "app/capture/core_audio_error.hpp"
#include "app/capture/host_time.hpp"
#include "app/capture/manual_clock.hpp"
#include "app/capture/serial_queue.hpp"
#include "app/capture/track_stats.hpp"
#include "app/capture/write_failure.hpp"
#include "platform/base/temporary_folder.hpp"

#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

namespace quorvane::capture {
namespace {

struct DescriptionCase {
    const char* what;
    int32_t status;
    const char* text;
};
class CoreAudioErrorText : public testing::TestWithParam<DescriptionCase> {};
TEST_P(CoreAudioErrorText, NamesTheCallTheStatusAndPrintableCodes) {
    const auto& c = GetParam();
    CoreAudioError error(c.what, c.status);
    EXPECT_EQ(error.description(), c.text);
    EXPECT_STREQ(error.what(), c.text);
    EXPECT_EQ(error.status(), c.status);
}
INSTANTIATE_TEST_SUITE_P(
    Statuses, CoreAudioErrorText,
    testing::Values(
        DescriptionCase{"AudioHardwareCreateProcessTap", 560947818,
                        "AudioHardwareCreateProcessTap failed: OSStatus 560947818 '!obj'"},
        DescriptionCase{"AudioObjectGetPropertyData(1682929012)", -50,
                        "AudioObjectGetPropertyData(1682929012) failed: OSStatus -50"},
        DescriptionCase{"pa_stream_connect_record", 5, "pa_stream_connect_record failed: OSStatus 5"},
        // 0x2120627F: the last byte is DEL, above the printable range
        DescriptionCase{"x", 0x2120627F, "x failed: OSStatus 555770495"},
        // 0x20202020: four blanks are all printable
        DescriptionCase{"x", 0x20202020, "x failed: OSStatus 538976288 '    '"}));

TEST(CaptureError, NoInputDeviceHasTheUserFacingText) {
    EXPECT_STREQ(CaptureError::noInputDevice().what(), "No microphone is available.");
}

TEST(HostTime, DeltaIsSignedSecondsWithoutOverflow) {
    const uint64_t a = HostTime::ticks(5.5);
    EXPECT_EQ(HostTime::delta(a, a), 0.0);
    EXPECT_DOUBLE_EQ(HostTime::delta(a, 0), 5.5);
    EXPECT_DOUBLE_EQ(HostTime::delta(0, a), -5.5);
    EXPECT_GT(HostTime::delta(UINT64_MAX, 0), 1.8e10);  // no wrap to a negative value
}

TEST(TrackStats, CountsBuffersWritesAndPeaks) {
    TrackStats stats;
    stats.record(100, 10, 0.0f);
    auto s = stats.snapshot();
    EXPECT_EQ(s.firstHostTime, 100u);
    EXPECT_EQ(s.lastHostTime, 100u);
    EXPECT_EQ(s.lastNonSilentHostTime, 0u) << "a silent buffer is not a sign of life";

    stats.record(200, 5, 0.25f);
    stats.record(300, 5, NAN);
    stats.record(400, 5, 0.1f);
    stats.recordWrite(10, 0);
    stats.recordWrite(5, 5);
    stats.recordWrite(5, 7);
    stats.countCallback();
    s = stats.snapshot();
    EXPECT_EQ(s.firstHostTime, 100u);
    EXPECT_EQ(s.lastNonSilentHostTime, 400u);
    EXPECT_EQ(s.lastHostTime, 400u);
    EXPECT_EQ(s.frames, 25);
    EXPECT_EQ(s.writtenFrames, 10);
    EXPECT_EQ(s.failedWrites, 2);
    EXPECT_EQ(s.firstWriteError, 5);
    EXPECT_FLOAT_EQ(s.peak, 0.25f);
    EXPECT_EQ(s.callbacks, 1);
}

TEST(TrackStats, StalledOnlyAfterMoreThanTheTimeout) {
    const uint64_t last = HostTime::ticks(10);
    EXPECT_FALSE(TrackStats::isStalled(0, HostTime::ticks(1000), 2.0)) << "no buffer yet";
    EXPECT_FALSE(TrackStats::isStalled(last, last + HostTime::ticks(2.0), 2.0));
    EXPECT_TRUE(TrackStats::isStalled(last, last + HostTime::ticks(2.001), 2.0));
}

TEST(PeakOf, IsTheLargestMagnitude) {
    const float samples[] = {0.1f, -0.7f, 0.3f};
    EXPECT_FLOAT_EQ(peakOf(samples, 3), 0.7f);
    EXPECT_EQ(peakOf(samples, 0), 0.0f);
}

TEST(SerialQueue, RunsTimersInDeadlineOrderOnAManualClock) {
    ManualClock clock;
    SerialQueue queue("test", clock);
    std::vector<std::string> order;
    auto everyThree = queue.makeTimer(3, 3, [&] { order.push_back("tick"); });
    queue.asyncAfter(4, [&] { order.push_back("four"); });
    auto cancelled = queue.asyncAfter(5, [&] { order.push_back("never"); });
    cancelled->cancel();
    clock.advance(9.5);
    EXPECT_EQ(order, (std::vector<std::string>{"tick", "four", "tick", "tick"}));
    EXPECT_EQ(queue.sync([] { return 42; }), 42);
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
}

TEST(AsyncSegmentFile, WritesSixteenBitCafReadableBack) {
    const platform::TemporaryFolder scratch("quorvane-caf-");
    const std::filesystem::path folder = scratch.path();
    const auto path = folder / "mic.caf";
    {
        AsyncSegmentFile file(path, 44100, 2, 1.0);
        file.create();
        file.prime();
        std::vector<float> frames(2 * 1000);
        for (size_t i = 0; i < 1000; ++i) {
            frames[2 * i] = 0.5f;
            frames[2 * i + 1] = -2.0f;  // clipped, not wrapped
        }
        EXPECT_EQ(file.write(frames.data(), 1000), 0);
        std::vector<float> tooMuch(2 * 50000);
        EXPECT_EQ(file.write(tooMuch.data(), 50000), AsyncSegmentFile::ringOverflow);
        file.dispose();
    }
    struct stat info{};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    SF_INFO format{};
    SNDFILE* in = sf_open(path.c_str(), SFM_READ, &format);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(format.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE);
    EXPECT_EQ(format.samplerate, 44100);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.frames, 1000);
    short first[2];
    sf_readf_short(in, first, 1);
    EXPECT_EQ(first[0], 16384);
    EXPECT_EQ(first[1], -32768);
    sf_close(in);
}

TEST(AsyncSegmentFile, CreateFailureNamesTheCall) {
    AsyncSegmentFile file("/nonexistent-folder/system.caf", 48000, 1);
    try {
        file.create();
        FAIL() << "created a file in a missing folder";
    } catch (const CoreAudioError& error) {
        EXPECT_EQ(error.call(), "sf_open");
        EXPECT_EQ(error.status(), -ENOENT);
    }
}

}  // namespace
}  // namespace quorvane::capture

namespace quorvane::capture {
namespace {

TEST(WriteFailureTest, OnlyADiskThatTakesNoMoreStopsTheTrack) {
    const struct {
        int32_t status;
        bool stops;
    } cases[] = {{-ENOSPC, true},  {-EDQUOT, true},  {-EROFS, true}, {-EFBIG, false},
                 {-ENOENT, false}, {AsyncSegmentFile::ringOverflow, false}, {0, false}, {-36, false}, {2, false}};
    for (const auto& c : cases) EXPECT_EQ(failsEveryNewFile(c.status), c.stops) << c.status;
}

TEST(WriteFailureTest, DescriptionNamesTheCauseAndTheFile) {
    EXPECT_EQ((WriteFailure{"mic", "mic-002.caf", -ENOSPC}).description(),
              "No space left on device (writing mic-002.caf)");
    EXPECT_EQ((WriteFailure{"system", "system.caf", 2}).description(),
              "the sound file library failed with code 2 (writing system.caf)");
}

}  // namespace
}  // namespace quorvane::capture
