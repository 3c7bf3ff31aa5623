#include "app/capture/capture_session.hpp"
#include "app/capture/host_time.hpp"
#include "platform/base/temporary_folder.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace quorvane::capture {
namespace {

using Record = CaptureSession::SegmentRecord;
using storage::RecordingMeta;

const uint64_t anchor = HostTime::ticks(100);

// A segment whose first buffer came `startSec` after the anchor and that wrote `written` of `frames`.
Record record(const std::string& file, double startSec, int64_t frames, int64_t written, double rate = 48000,
              int64_t channels = 1) {
    Record r;
    r.file = file;
    r.stats.firstHostTime = anchor + HostTime::ticks(startSec);
    r.stats.frames = frames;
    r.stats.writtenFrames = written;
    r.sampleRate = rate;
    r.channels = channels;
    return r;
}

Record silentRecord(const std::string& file, double rate = 48000) {
    Record r;
    r.file = file;
    r.sampleRate = rate;
    r.channels = 1;
    return r;
}

class CaptureSessionTrack : public testing::Test {
protected:
    void touch(const std::string& name) { std::ofstream(folder / name) << "x"; }

    platform::TemporaryFolder scratch{"quorvane-track-"};
    const std::filesystem::path folder = scratch.path();
};

TEST_F(CaptureSessionTrack, NoSegmentsNameTheFirstFileWithAnEmptyList) {
    const auto track = CaptureSession::track(folder, anchor, "mic", {}, true);
    EXPECT_EQ(track.sampleRate, 0);
    EXPECT_EQ(track.channels, 0);
    EXPECT_EQ(track.segments, std::vector<std::string>{"mic.caf"});
    ASSERT_TRUE(track.segmentInfo.has_value());
    EXPECT_TRUE(track.segmentInfo->empty());
}

TEST_F(CaptureSessionTrack, OnlyUsableSegmentsAreListedAndEmptyLaterFilesRemoved) {
    for (const char* name : {"system.caf", "system-002.caf", "system-003.caf"}) touch(name);
    const std::vector<Record> records{silentRecord("system.caf", 44100), record("system-002.caf", 2.5, 96000, 96000),
                                      silentRecord("system-003.caf")};

    const auto kept = CaptureSession::track(folder, anchor, "system", records, false);
    EXPECT_EQ(kept.segments, std::vector<std::string>{"system-002.caf"});
    EXPECT_TRUE(std::filesystem::exists(folder / "system-003.caf")) << "checkpoints never delete";

    const auto track = CaptureSession::track(folder, anchor, "system", records, true);
    EXPECT_EQ(track.sampleRate, 44100) << "the first record describes the track, usable or not";
    EXPECT_EQ(track.segments, std::vector<std::string>{"system-002.caf"});
    EXPECT_EQ(*track.segmentInfo,
              (std::vector<RecordingMeta::Segment>{{"system-002.caf", 2.5, 2.0, 48000, 1}}));
    EXPECT_TRUE(std::filesystem::exists(folder / "system.caf")) << "the first file always stays";
    EXPECT_TRUE(std::filesystem::exists(folder / "system-002.caf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "system-003.caf"));
}

TEST_F(CaptureSessionTrack, AllEmptySegmentsListTheFirstFileWithItsFormat) {
    const auto track =
        CaptureSession::track(folder, anchor, "mic", {silentRecord("mic.caf", 44100), silentRecord("mic-002.caf")}, true);
    EXPECT_EQ(track.sampleRate, 44100);
    EXPECT_EQ(track.segments, std::vector<std::string>{"mic.caf"});
    EXPECT_TRUE(track.segmentInfo->empty());
}

TEST_F(CaptureSessionTrack, FailedWritesMakeASegmentUnusableAndCountAsLost) {
    const std::vector<Record> records{record("mic.caf", 0.5, 44100, 0, 44100, 2), record("mic-002.caf", 3, 48000, 24000),
                                      record("mic-003.caf", 5, 1000, 2000, 0)};
    const auto track = CaptureSession::track(folder, anchor, "mic", records, false);
    EXPECT_EQ(track.segments, std::vector<std::string>{"mic-002.caf"});
    // 1 s lost in the first, 0.5 s in the second; a segment of unknown rate counts nothing.
    EXPECT_DOUBLE_EQ(CaptureSession::lostSeconds(records), 1.5);
}

}  // namespace
}  // namespace quorvane::capture
