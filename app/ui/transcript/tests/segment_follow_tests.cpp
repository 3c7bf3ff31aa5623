#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/ui/transcript/segment_follow.hpp"

namespace quorvane::ui {
namespace {

using Segment = storage::Transcript::Segment;

std::vector<Segment> phrasesStartingAt(const std::vector<double>& starts) {
    std::vector<Segment> segments;
    for (double start : starts) {
        Segment segment;
        segment.start = start;
        segment.end = start + 0.2;
        segments.push_back(segment);
    }
    return segments;
}

struct CurrentCase {
    const char* name;
    std::vector<double> starts;
    bool hasStarted;
    double position;
    std::optional<std::size_t> current;
};

class CurrentPhrase : public testing::TestWithParam<CurrentCase> {};

TEST_P(CurrentPhrase, IsTheLastToStartByFiftyMillisecondsAfterThePlayhead) {
    const CurrentCase& c = GetParam();
    EXPECT_EQ(SegmentFollow::current(phrasesStartingAt(c.starts), c.hasStarted, c.position), c.current) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CurrentPhrase, testing::Values(
    CurrentCase{"just within the lead", {1.0, 5.0}, true, 0.96, 0},
    CurrentCase{"just before the lead", {1.0, 5.0}, true, 0.94, std::nullopt},
    CurrentCase{"not started", {1.0, 5.0}, false, 3.0, std::nullopt},
    CurrentCase{"through the silence after its end", {1.0, 5.0}, true, 4.0, 0},
    CurrentCase{"past the last phrase", {1.0, 5.0}, true, 500.0, 1},
    CurrentCase{"equal starts: the later wins", {1.0, 2.0, 2.0, 2.0, 9.0}, true, 2.5, 3},
    CurrentCase{"no phrases", {}, true, 2.0, std::nullopt},
    CurrentCase{"many phrases", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true, 6.97, 7}));

TEST(SegmentFollow, AFocusMatchesTheFirstPhraseWithinOneMillisecond) {
    const std::vector<Segment> segments = phrasesStartingAt({3.0, 12.3004, 12.3008, 20.0});
    EXPECT_EQ(SegmentFollow::focusTarget(segments, 12.3), 1u);
    EXPECT_EQ(SegmentFollow::focusTarget(phrasesStartingAt({12.302}), 12.3), std::nullopt);
}

TEST(SegmentFollow, FollowsOnlyWhilePlayingAndOnlyOnAChange) {
    SegmentFollow follow;
    EXPECT_EQ(follow.currentChanged(2, true), std::nullopt) << "the rows being shown scroll nothing";
    EXPECT_EQ(follow.currentChanged(2, true), std::nullopt) << "the same phrase";
    EXPECT_EQ(follow.currentChanged(3, true), 3u);
    EXPECT_EQ(follow.currentChanged(5, false), std::nullopt) << "paused: the highlight moves, the list stays";
    EXPECT_EQ(follow.currentChanged(5, true), std::nullopt) << "playing again without a change";
    EXPECT_EQ(follow.currentChanged(6, true), 6u);
    EXPECT_EQ(follow.currentChanged(std::nullopt, true), std::nullopt);
}

TEST(SegmentFollow, AFocusScrollsOnFirstShowAndOnEveryNewRequest) {
    const std::vector<Segment> segments = phrasesStartingAt({1.0, 12.3, 30.0});
    const platform::Uuid recording = platform::Uuid::random(), transcript = platform::Uuid::random();
    const app::TranscriptFocus first = app::TranscriptFocus::make(recording, transcript, 12.3);

    SegmentFollow follow;
    EXPECT_EQ(follow.focusChanged(first, segments), 1u) << "a focus present when the rows appear";
    EXPECT_EQ(follow.focused(), 1u);
    EXPECT_EQ(follow.focusChanged(first, segments), std::nullopt) << "an unchanged focus";
    EXPECT_EQ(follow.focusChanged(app::TranscriptFocus::make(recording, transcript, 12.3), segments), 1u)
        << "the same place with a new token";
    EXPECT_EQ(follow.focusChanged(app::TranscriptFocus::make(recording, transcript, 99), segments), std::nullopt);
    EXPECT_EQ(follow.focusChanged(std::nullopt, segments), std::nullopt);
    EXPECT_EQ(follow.focused(), 1u) << "an unmatched or absent focus keeps the last one";

    EXPECT_EQ(follow.highlighted(std::nullopt), 1u) << "nothing current: the focused phrase";
    EXPECT_EQ(follow.highlighted(2), 2u) << "the playhead's phrase wins";
    EXPECT_EQ(SegmentFollow().focusChanged(std::nullopt, segments), std::nullopt);
}

}  // namespace
}  // namespace quorvane::ui
