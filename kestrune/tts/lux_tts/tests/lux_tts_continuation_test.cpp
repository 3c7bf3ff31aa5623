#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kestrune/tts/lux_tts/pipeline/lux_tts_continuation.hpp"

namespace kestrune::tts {
namespace {

namespace C = LuxTtsContinuation;
using Ids = std::vector<std::int64_t>;

TEST(LuxTtsContinuation, SpanBudgetIsLimitedBySlotsFramesAndTheSpanCap) {
    struct Case {
        std::int64_t frames, tokens;
        double speed;
        std::int64_t expected;
    } cases[] = {{200, 40, 1.0, 93}, {200, 250, 1.0, 5},  {200, 40, 0.0, 102}, {0, 40, 1.0, 102},
                 {200, 40, 0.5, 46}, {200, 260, 1.0, 1},  {5000, 10, 1.0, 1},   {20, 20, 1.0, 102}};
    for (const auto& c : cases) EXPECT_EQ(C::maxSpanTokens(c.frames, c.tokens, c.speed), c.expected) << c.frames << " " << c.tokens;
}

TEST(LuxTtsContinuation, ChunksAreEvenAndEndOnNearbyBoundaries) {
    const Ids ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<std::size_t> sizes;
    for (const auto& span : C::chunks(ten, 4, {})) sizes.push_back(span.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 4, 3}));
    EXPECT_EQ(C::chunks(Ids{1, 2, 3, 4, 5}, 5, {}).size(), 1u);
    EXPECT_TRUE(C::chunks(Ids{}, 5, {}).empty());

    // 12 ids, M = 8: two spans, ideal cut 6, tolerance 2. Boundary id 100 at index 3 and 7:
    // cuts 4 and 8 are equally far, the lower wins.
    const Ids ids = {1, 1, 1, 100, 1, 1, 1, 100, 1, 1, 1, 1};
    const auto spans = C::chunks(ids, 8, {100});
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (Ids{1, 1, 1, 100}));
    EXPECT_EQ(spans[1].size(), 8u);
    // A boundary beyond the tolerance is ignored: the even cut stands.
    const Ids far = {100, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(C::chunks(far, 8, {100})[0].size(), 6u);
    for (std::int64_t m = 1; m <= 7; ++m)
        for (const auto& span : C::chunks(ten, m, {3, 5})) {
            EXPECT_GE(span.size(), 1u);
            EXPECT_LE(static_cast<std::int64_t>(span.size()), m);
        }
}

TEST(LuxTtsContinuation, CountsPausesTheTextAsksFor) {
    const std::int64_t a = 1, b = 2, comma = 10, period = 11, space = 12;
    const C::TokenSet pauses = {comma, period}, boundaries = {comma, period, space};
    EXPECT_EQ(C::expectedPauseCount(Ids{a, comma, b, period}, pauses, boundaries), 1);
    EXPECT_EQ(C::expectedPauseCount(Ids{comma, space, period}, pauses, boundaries), 0);
    EXPECT_TRUE(C::endsWithPausePunctuation(Ids{a, period, space, space}, pauses, boundaries));
    EXPECT_FALSE(C::endsWithPausePunctuation(Ids{a, period, b, space}, pauses, boundaries));
    EXPECT_FALSE(C::endsWithPausePunctuation(Ids{space}, pauses, boundaries));
    EXPECT_FALSE(C::endsWithPausePunctuation(Ids{}, pauses, boundaries));

    EXPECT_EQ(C::textPausePositions("a...b"), (std::vector<double>{0.2}));
    EXPECT_TRUE(C::textPausePositions("a..b").empty());
    EXPECT_EQ(C::textPausePositions("(x)"), (std::vector<double>{0.0, 2.0 / 3.0}));
    // Counted by user-perceived characters: "é" as e + combining acute is one.
    EXPECT_EQ(C::textPausePositions("e\xCC\x81\xE2\x80\xA6"), (std::vector<double>{0.5}));
    EXPECT_TRUE(C::textPausePositions("").empty());

    EXPECT_EQ(C::spanPauseAllowances(Ids{10, 10}, std::vector<double>{0.5, 0.99, 1.0}), (Ids{0, 3}));
    EXPECT_EQ(C::spanPauseAllowances(Ids{10, 10}, std::vector<double>{0.0, 0.49}), (Ids{2, 0}));
    EXPECT_EQ(C::spanPauseAllowances(Ids{0, 0}, std::vector<double>{0.5}), (Ids{0, 0}));
    EXPECT_TRUE(C::spanPauseAllowances(Ids{}, std::vector<double>{0.5}).empty());
}

TEST(LuxTtsContinuation, FitsThePromptToWholeFrames) {
    std::vector<float> samples(1000, 1.0f);
    C::fitPromptLength(samples, 3);
    EXPECT_EQ(samples.size(), 768u);
    samples.assign(1000, 1.0f);
    C::fitPromptLength(samples, 5);
    ASSERT_EQ(samples.size(), 1280u);
    EXPECT_EQ(samples[999], 1.0f);
    EXPECT_EQ(samples[1000], 0.0f);
    C::fitPromptLength(samples, -2);
    EXPECT_TRUE(samples.empty());
}

// 24 kHz audio of 240-sample windows: `pattern` holds one level per window.
std::vector<float> windows(const std::vector<float>& pattern) {
    std::vector<float> samples;
    for (const float level : pattern) samples.insert(samples.end(), 240, level);
    return samples;
}

TEST(LuxTtsContinuation, FindsSpeechRunsAndInnerPauses) {
    std::vector<float> pattern(6, 0.5f);      // a 60 ms run
    pattern.insert(pattern.end(), 8, 0.0f);   // an 80 ms gap: a pause
    pattern.insert(pattern.end(), 5, 0.5f);   // a 50 ms run, just long enough
    pattern.insert(pattern.end(), 7, 0.001f); // 70 ms at -54 dB: silence, too short to count
    pattern.insert(pattern.end(), 4, 0.5f);   // a 40 ms burst: no run
    pattern.insert(pattern.end(), 3, 0.0f);
    pattern.insert(pattern.end(), 5, 0.5f);
    const auto runs = C::speechRuns(windows(pattern), 24000);
    EXPECT_EQ(runs.windowSize, 240);
    using Run = std::pair<std::int64_t, std::int64_t>;
    // The dropped burst merges the silences around it: the gap 24 .. 38 counts as one pause.
    EXPECT_EQ(runs.runs, (std::vector<Run>{{0, 6}, {14, 19}, {33, 38}}));
    EXPECT_EQ(C::innerPauseCount(runs, 24000), 2);
    EXPECT_EQ(C::innerPauseCount(C::speechRuns(windows({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0.5f,
                                                         0.5f, 0.5f, 0.5f, 0.5f}),
                                               24000),
                                 24000),
              0);  // a 70 ms gap is no pause

    EXPECT_TRUE(C::speechRuns(std::vector<float>(2400, 0.0f), 24000).runs.empty());
    EXPECT_TRUE(C::speechRuns(std::vector<float>(100, 0.5f), 24000).runs.empty());
    EXPECT_EQ(C::speechRuns(std::vector<float>(10, 0.5f), 50).windowSize, 1);
    EXPECT_EQ(C::speechRuns({}, 24000).windowSize, 1);
}

TEST(LuxTtsContinuation, CrossfadesSpansIntoOneAnother) {
    struct Case {
        std::vector<float> output, chunk;
        std::int64_t crossfade;
        std::vector<float> expected;
    } cases[] = {
        {{0, 0, 0, 0}, {1, 1, 1}, 3, {0, 0, 0.5f, 1}},
        {{0, 0, 0, 0}, {1, 1, 1}, 1, {0, 0, 0, 0.5f, 1, 1}},
        {{0, 0}, {1, 1, 1}, 0, {0, 0, 1, 1, 1}},
        {{}, {1, 2}, 3, {1, 2}},
        {{3}, {}, 3, {3}},
        {{0, 0}, {1, 1, 1, 1}, 10, {0, 1, 1, 1}},
    };
    for (auto& c : cases) {
        C::appendWithCrossfade(c.chunk, c.output, c.crossfade);
        EXPECT_EQ(c.output, c.expected);
    }
}

}  // namespace
}  // namespace kestrune::tts
