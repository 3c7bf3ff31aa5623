#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/storage/talk_time.hpp"
#include "app/storage/tests/transcript_fixtures.hpp"

namespace quorvane::storage {
namespace {

using namespace testing_fixtures;
using Intervals = std::vector<TalkTime::Interval>;

TEST(TalkTime, NoVisiblePhraseMeansAllSilence) {
    const Transcript transcript = transcriptOf({phrase(me(), 0, 5, "x", Transcript::DropReason::echo),
                                                phrase(p(1), 3, 3), phrase(p(2), 4, 2)});
    const TalkTime withDuration(transcript, 30.0);
    EXPECT_TRUE(withDuration.speakers.empty());
    EXPECT_EQ(withDuration.length, 30);
    EXPECT_EQ(withDuration.silence, 30);

    const TalkTime unknown(transcript, std::nullopt);
    EXPECT_EQ(unknown.length, 0);
    EXPECT_EQ(unknown.silence, 0);
}

struct JoinCase {
    Intervals phrases;
    Intervals joined;
    double seconds;
};

class TalkTimeJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(TalkTimeJoin, JoinsOverlappingAndTouchingPhrasesOfOneSpeaker) {
    std::vector<Transcript::Segment> segments;
    for (const auto& interval : GetParam().phrases) segments.push_back(phrase(me(), interval.lower, interval.upper));
    const TalkTime talk(transcriptOf(segments), std::nullopt);
    ASSERT_EQ(talk.speakers.size(), 1u);
    EXPECT_EQ(talk.speakers[0].intervals, GetParam().joined);
    EXPECT_EQ(talk.speakers[0].seconds, GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Table, TalkTimeJoin,
                         testing::Values(JoinCase{{{0, 2}, {1, 3}}, {{0, 3}}, 3},
                                         JoinCase{{{0, 2}, {2, 3}}, {{0, 3}}, 3},
                                         JoinCase{{{0, 5}, {1, 2}}, {{0, 5}}, 5},
                                         JoinCase{{{4, 5}, {0, 1}, {0.5, 1.5}}, {{0, 1.5}, {4, 5}}, 2.5},
                                         JoinCase{{{0, 1}, {1.25, 2}}, {{0, 1}, {1.25, 2}}, 1.75}));

TEST(TalkTime, OverlappingSpeakersBothCountButSilenceCountsCoverOnce) {
    const TalkTime talk(transcriptOf({phrase(p(1), 2, 6), phrase(me(), 0, 4)}, People{person(1)}), 10.0);
    ASSERT_EQ(talk.speakers.size(), 2u);
    EXPECT_EQ(talk.speakers[0], (TalkTime::Speaker{me(), 4, {{0, 4}}}));
    EXPECT_EQ(talk.speakers[1], (TalkTime::Speaker{p(1), 4, {{2, 6}}}));
    EXPECT_EQ(talk.length, 10);
    EXPECT_EQ(talk.silence, 4);
    EXPECT_EQ(talk.share(talk.speakers[0]), 0.5);
    EXPECT_EQ(talk.share(talk.speakers[1]), 0.5);
}

TEST(TalkTime, LengthIsTheDurationOrTheLastEndWhenLater) {
    struct Case { std::optional<double> duration; double length; double silence; };
    for (const auto& c : {Case{60.0, 75, 70}, Case{std::nullopt, 75, 70}, Case{100.0, 100, 95}}) {
        const TalkTime talk(transcriptOf({phrase(others(), 70, 75)}), c.duration);
        EXPECT_EQ(talk.length, c.length) << c.duration.value_or(-1);
        EXPECT_EQ(talk.silence, c.silence) << c.duration.value_or(-1);
    }
    const TalkTime untimed(transcriptOf({phrase(others(), 5, 10)}), std::nullopt);
    EXPECT_EQ(untimed.length, 10);
    EXPECT_EQ(untimed.silence, 5);
}

TEST(TalkTime, OrdersByTalkThenByTheSpeakersText) {
    const Transcript transcript = transcriptOf({phrase(p(2), 0, 1), phrase(p(10), 1, 2), phrase(others(), 2, 3),
                                                phrase(me(), 3, 4), phrase(p(3), 4, 9),
                                                phrase(p(3), 10, 11, "x", Transcript::DropReason::stock)});
    const TalkTime talk(transcript, std::nullopt);
    std::vector<Transcript::Speaker> order;
    for (const auto& entry : talk.speakers) order.push_back(entry.speaker);
    EXPECT_EQ(order, (std::vector{p(3), me(), others(), p(10), p(2)}));
    EXPECT_EQ(talk.speakers[0].intervals, (Intervals{{4, 9}}));
    EXPECT_EQ(talk.length, 9);
}

TEST(TalkTime, ShareIsOfAllTalkNotOfTheCall) {
    const TalkTime talk(transcriptOf({phrase(me(), 0, 3), phrase(others(), 0, 9)}), 100.0);
    ASSERT_EQ(talk.speakers[1].speaker, me());
    EXPECT_EQ(talk.share(talk.speakers[1]), 0.25);
    EXPECT_EQ(talk.share(talk.speakers[0]), 0.75);

    const TalkTime silent(transcriptOf({}), 10.0);
    EXPECT_EQ(silent.share(TalkTime::Speaker{me(), 0, {}}), 0);
}

// A transcript's times are any finite numbers: talk that spans more than the largest number, or
// two speakers whose talk adds up past it, still gives finite seconds and shares that add up to 1.
TEST(TalkTime, SharesStayFractionsForTheLargestTimes) {
    constexpr double most = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        std::vector<Transcript::Segment> phrases;
        std::vector<double> shares;  // longest talker first
    };
    const Case cases[] = {
        {"one phrase from the lowest to the highest time", {phrase(me(), -1.7e308, 1.7e308)}, {1}},
        {"two speakers of 1.7e308 seconds each", {phrase(me(), 0, 1.7e308), phrase(others(), 0, 1.7e308)}, {0.5, 0.5}},
        {"three phrases, each above a third of the largest",
         {phrase(me(), -most, 0), phrase(others(), 0, most), phrase(p(1), -most, -1)},
         {1.0 / 3, 1.0 / 3, 1.0 / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TalkTime talk(transcriptOf(c.phrases, People{person(1)}), std::nullopt);
        ASSERT_EQ(talk.speakers.size(), c.shares.size());
        for (std::size_t i = 0; i < c.shares.size(); ++i) {
            EXPECT_TRUE(std::isfinite(talk.speakers[i].seconds)) << talk.speakers[i].seconds;
            EXPECT_NEAR(talk.share(talk.speakers[i]), c.shares[i], 1e-9) << i;
        }
        EXPECT_TRUE(std::isfinite(talk.silence)) << talk.silence;
    }
}

}  // namespace
}  // namespace quorvane::storage
