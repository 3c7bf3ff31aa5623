#include "app/capture/capture_session.hpp"
#include "app/capture/host_time.hpp"
#include "platform/base/temporary_folder.hpp"

#include <cerrno>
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

// A track's failure: as its capture reported it, else from its last segment's
// writes when they failed in a way every new file would fail too.
TEST(CaptureSessionWriteFailure, ComesFromTheCaptureElseFromTheLastSegmentsFailedWrites) {
    const auto failing = [](const std::string& file, int64_t failed, int32_t first) {
        Record r = record(file, 0, 4800, 4800 - failed * 480);
        r.stats.failedWrites = failed;
        r.stats.firstWriteError = first;
        return r;
    };
    const WriteFailure reported{"mic", "mic.caf", -EDQUOT};
    struct Case {
        const char* name;
        std::optional<WriteFailure> reported;
        std::vector<Record> segments;
        std::optional<WriteFailure> expected;
    };
    const Case cases[] = {
        {"none", std::nullopt, {failing("mic.caf", 0, 0)}, std::nullopt},
        {"no segment", std::nullopt, {}, std::nullopt},
        {"full disk, not told yet", std::nullopt, {failing("mic.caf", 12, -ENOSPC)}, WriteFailure{"mic", "mic.caf", -ENOSPC}},
        {"read-only, last segment", std::nullopt, {failing("mic.caf", 0, 0), failing("mic-002.caf", 3, -EROFS)},
         WriteFailure{"mic", "mic-002.caf", -EROFS}},
        {"mended by a new segment", std::nullopt, {failing("mic.caf", 3, -ENOSPC), failing("mic-002.caf", 0, 0)},
         std::nullopt},
        {"a failure a new file mends", std::nullopt, {failing("mic.caf", 5, -EIO)}, std::nullopt},
        {"told", reported, {failing("mic.caf", 12, -ENOSPC)}, reported},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptureSession::writeFailureOf(c.reported, "mic", c.segments), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::capture
