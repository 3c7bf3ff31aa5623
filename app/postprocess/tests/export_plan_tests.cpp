#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/postprocess/export_plan.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::postprocess {
namespace {

using Placement = ExportPlan::Placement;
using storage::RecordingMeta;

// Durations by file name; a missing name answers nothing. Records every question asked.
struct Durations {
    std::map<std::string, double> seconds;
    std::vector<std::string> asked;
    ExportPlan::FileDuration function() {
        return [this](const std::string& file) -> std::optional<double> {
            asked.push_back(file);
            auto found = seconds.find(file);
            if (found == seconds.end()) return std::nullopt;
            return found->second;
        };
    }
};

RecordingMeta::Track track(std::vector<std::string> segments,
                           std::optional<std::vector<std::pair<std::string, double>>> starts = std::nullopt) {
    RecordingMeta::Track value;
    value.segments = std::move(segments);
    if (starts) {
        value.segmentInfo.emplace();
        for (auto& [file, start] : *starts) value.segmentInfo->push_back({file, start, 0, 48000, 1});
    }
    return value;
}

TEST(ExportPlan, MicOffsetShiftsTheLaterTrack) {
    struct Case { double offset; std::int64_t systemStart; std::int64_t micStart; };
    for (const Case c : {Case{1.5, 0, 72000}, Case{-0.25, 12000, 0}, Case{0, 0, 0},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0, 0}}) {
        Durations durations{{{"system.caf", 1.0}, {"mic.caf", 1.0}}, {}};
        RecordingMeta meta;
        meta.micOffsetSeconds = c.offset;
        meta.system = track({"system.caf"});
        meta.mic = track({"mic.caf"});
        ExportPlan plan = ExportPlan::make(meta, durations.function());
        EXPECT_EQ(plan.system, (std::vector<Placement>{{"system.caf", c.systemStart}})) << "offset " << c.offset;
        EXPECT_EQ(plan.mic, (std::vector<Placement>{{"mic.caf", c.micStart}})) << "offset " << c.offset;
        EXPECT_EQ(plan.totalFrames, std::max(c.systemStart, c.micStart) + 48000) << "offset " << c.offset;
    }
}

struct TrackCase {
    const char* name;
    RecordingMeta::Track track;
    std::vector<Placement> expected;
    std::int64_t totalFrames;
};

class PlaceTrack : public testing::TestWithParam<TrackCase> {};

TEST_P(PlaceTrack, PlacesFilesOnTheTimeline) {
    Durations durations{{{"a.caf", 2.0}, {"b.caf", 3.0}, {"c.caf", 1.0}}, {}};
    RecordingMeta meta;
    meta.durationSec = 12;
    meta.system = GetParam().track;
    ExportPlan plan = ExportPlan::make(meta, durations.function());
    EXPECT_EQ(plan.system, GetParam().expected);
    EXPECT_TRUE(plan.mic.empty());
    EXPECT_EQ(plan.totalFrames, GetParam().totalFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceTrack,
    testing::Values(
        TrackCase{"ConsecutiveFiles", track({"a.caf", "b.caf"}), {{"a.caf", 0}, {"b.caf", 96000}}, 240000},
        TrackCase{"KnownStartLeavesAGap", track({"a.caf", "b.caf"}, {{{"b.caf", 10.0}}}),
                  {{"a.caf", 0}, {"b.caf", 480000}}, 624000},
        TrackCase{"NameOnlyInSegmentInfoComesLast", track({"a.caf"}, {{{"c.caf", 0.5}, {"a.caf", 4.0}}}),
                  {{"c.caf", 24000}, {"a.caf", 192000}}, 288000},
        TrackCase{"FirstOfTwoStartsWins", track({"a.caf"}, {{{"a.caf", 1.0}, {"a.caf", 7.0}}}), {{"a.caf", 48000}},
                  144000},
        TrackCase{"UnusableFileKeepsTheCursor", track({"a.caf", "missing.caf", "b.caf"}),
                  {{"a.caf", 0}, {"b.caf", 96000}}, 240000},
        TrackCase{"NegativeAndNaNStartsFollowThePreviousFile",
                  track({"a.caf", "b.caf"}, {{{"a.caf", -3.0}, {"b.caf", std::numeric_limits<double>::quiet_NaN()}}}),
                  {{"a.caf", 0}, {"b.caf", 96000}}, 240000},
        TrackCase{"StartsBeyondTheRecordingFollowThePreviousFile",
                  track({"a.caf", "b.caf", "c.caf"},
                        {{{"a.caf", 1e9}, {"b.caf", 1e300}, {"c.caf", std::numeric_limits<double>::infinity()}}}),
                  {{"a.caf", 0}, {"b.caf", 96000}, {"c.caf", 240000}}, 288000},
        // 12 s recorded plus 2 s and 3 s of files.
        TrackCase{"TheLatestStartIsTheDurationPlusAllFiles",
                  track({"a.caf", "b.caf"}, {{{"a.caf", 17.0}, {"b.caf", 17.001}}}),
                  {{"a.caf", 816000}, {"b.caf", 912000}}, 1056000},
        TrackCase{"EarlierKnownStartSortsFirst", track({"a.caf", "b.caf"}, {{{"a.caf", 5.0}, {"b.caf", 1.0}}}),
                  {{"b.caf", 48000}, {"a.caf", 240000}}, 336000},
        TrackCase{"EqualStartsKeepFileOrder", track({"b.caf", "a.caf"}, {{{"b.caf", 1.0}, {"a.caf", 1.0}}}),
                  {{"b.caf", 48000}, {"a.caf", 48000}}, 192000},
        TrackCase{"NothingUsable", track({"missing.caf"}), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A first buffer a little before the recording's anchor is ordinary: the segment starts with the
// recording and nothing is logged. A start seconds before it is still a fault of the document.
TEST(ExportPlan, ASegmentStartingJustBeforeTheRecordingIsClampedWithoutAnError) {
    struct Case {
        double start;
        bool reported;
    };
    for (const Case c : {Case{-0.077, false}, Case{-0.0001, false}, Case{-1.0, false}, Case{-2.5, true}}) {
        test_support::AppLogLines log("export");
        Durations durations{{{"mic.caf", 2.0}}, {}};
        RecordingMeta meta;
        meta.durationSec = 2;
        meta.mic = track({"mic.caf"}, {{{"mic.caf", c.start}}});
        const ExportPlan plan = ExportPlan::make(meta, durations.function());
        EXPECT_EQ(plan.mic, (std::vector<Placement>{{"mic.caf", 0}})) << c.start;
        EXPECT_EQ(plan.totalFrames, 96000) << c.start;
        EXPECT_EQ(log.entries().size(), c.reported ? 1u : 0u) << c.start;
    }
}

TEST(ExportPlan, AsksOncePerListedNameSystemFirst) {
    Durations durations{{{"a.caf", 1.0}}, {}};
    RecordingMeta meta;
    meta.system = track({"a.caf", "x.caf"}, {{{"y.caf", 1.0}, {"a.caf", 0}}});
    meta.mic = track({"m.caf"});
    ExportPlan::make(meta, durations.function());
    EXPECT_EQ(durations.asked, (std::vector<std::string>{"a.caf", "x.caf", "y.caf", "m.caf"}));
}

TEST(ExportPlan, FramesRoundHalvesAwayFromZero) {
    EXPECT_EQ(ExportPlan::frames(1.0 / 96000), 1);  // half a frame
    EXPECT_EQ(ExportPlan::frames(0.4 / 48000), 0);
    EXPECT_EQ(ExportPlan::frames(-0.5), 0);
    EXPECT_EQ(ExportPlan::frames(125.04), 6001920);
}

TEST(ExportPlan, FramesNeverOverflow) {
    const std::int64_t largest = std::int64_t{1} << 53;
    EXPECT_EQ(ExportPlan::frames(1e300), largest);
    EXPECT_EQ(ExportPlan::frames(std::numeric_limits<double>::infinity()), largest);
    EXPECT_EQ(ExportPlan::frames(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(ExportPlan::frames(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ExportPlan, AMicOffsetBeyondTheRecordingStartsBothTracksTogether) {
    for (const double offset : {1e9, -1e300, std::numeric_limits<double>::infinity()}) {
        Durations durations{{{"system.caf", 1.0}, {"mic.caf", 1.0}}, {}};
        RecordingMeta meta;
        meta.durationSec = 1;
        meta.micOffsetSeconds = offset;
        meta.system = track({"system.caf"});
        meta.mic = track({"mic.caf"});
        const ExportPlan plan = ExportPlan::make(meta, durations.function());
        EXPECT_EQ(plan.system, (std::vector<Placement>{{"system.caf", 0}})) << offset;
        EXPECT_EQ(plan.mic, (std::vector<Placement>{{"mic.caf", 0}})) << offset;
        EXPECT_EQ(plan.totalFrames, 48000) << offset;
    }
}

}  // namespace
}  // namespace quorvane::postprocess
