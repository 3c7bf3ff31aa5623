#include "kestrune/asr/parakeet/sliding_window/tdt/asr_token_postprocessing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::asr {
namespace {

const AppLogger logger("AsrManager");
const std::map<std::int64_t, std::string> tokenPieces = {{1, "\u2581Hel"}, {2, "lo"}, {3, "\u2581a\u2581b"}};

// Sets "TDT_EMISSION_DELAY_FRAMES" (or removes it) for one test and restores the old value.
class EmissionDelay {
public:
    explicit EmissionDelay(const char* value) {
        if (const char* old = std::getenv(name)) previous_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EmissionDelay() { previous_ ? ::setenv(name, previous_->c_str(), 1) : ::unsetenv(name); }

private:
    static constexpr const char* name = "TDT_EMISSION_DELAY_FRAMES";
    std::optional<std::string> previous_;
};

struct Span {
    double start, end;
};

std::vector<Span> spans(const std::vector<TokenTiming>& timings) {
    std::vector<Span> result;
    for (const auto& timing : timings) result.push_back({timing.startTime, timing.endTime});
    return result;
}

void expectSpans(const std::vector<TokenTiming>& timings, const std::vector<Span>& expected, const std::string& name) {
    const auto actual = spans(timings);
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].start, expected[i].start, 1e-9) << name << " token " << i;
        EXPECT_NEAR(actual[i].end, expected[i].end, 1e-9) << name << " token " << i;
    }
}

TEST(AsrTokenPostprocessingTest, TimingsFollowFramesDurationsAndTheEmissionDelay) {
    struct Case {
        const char* name;
        const char* delay;
        std::vector<std::int64_t> timestamps;
        std::vector<std::int64_t> durations;
        std::vector<Span> expected;
    };
    const std::vector<Case> cases = {
        {"next start ends a token", nullptr, {10, 12}, {}, {{0.72, 0.88}, {0.88, 0.96}}},
        {"durations end a token", nullptr, {10, 12}, {2, 0}, {{0.72, 0.88}, {0.88, 0.96}}},
        {"frame 0 does not go negative", nullptr, {0, 3}, {}, {{0.0, 0.16}, {0.16, 0.24}}},
        {"equal frames keep a frame each", nullptr, {5, 5}, {}, {{0.32, 0.40}, {0.32, 0.40}}},
        {"delay 0", "0", {10, 12}, {}, {{0.80, 0.96}, {0.96, 1.04}}},
        {"negative delay moves later", "-2", {10, 12}, {}, {{0.96, 1.12}, {1.12, 1.20}}},
        {"explicit plus sign", "+2", {10, 12}, {}, {{0.64, 0.80}, {0.80, 0.88}}},
        {"not a number gives delay 1", "abc", {10, 12}, {}, {{0.72, 0.88}, {0.88, 0.96}}},
        {"empty gives delay 1", "", {10, 12}, {}, {{0.72, 0.88}, {0.88, 0.96}}},
    };
    for (const auto& c : cases) {
        EmissionDelay delay(c.delay);
        const auto timings = createTokenTimings({1, 2}, c.timestamps, {0.9f, 0.8f}, c.durations, tokenPieces);
        expectSpans(timings, c.expected, c.name);
    }
}

TEST(AsrTokenPostprocessingTest, TimingsAreSortedAndCarryTextAndConfidence) {
    EmissionDelay delay(nullptr);
    const auto timings = createTokenTimings({42, 1, 3}, {9, 4, 9}, {0.5f, 0.9f, 0.7f}, {}, tokenPieces);
    ASSERT_EQ(timings.size(), 3u);
    EXPECT_EQ(timings[0], (TokenTiming{" Hel", 1, 0.24, 0.64, 0.9f}));
    EXPECT_EQ(timings[1].token, "token_42");
    EXPECT_EQ(timings[1].confidence, 0.5f);
    EXPECT_EQ(timings[2].token, " a b");
    EXPECT_EQ(timings[2].tokenId, 3);

    EXPECT_TRUE(createTokenTimings({1, 2, 3}, {1, 2}, {1, 1, 1}, {}, tokenPieces).empty());
    EXPECT_TRUE(createTokenTimings({1, 2}, {1, 2}, {1}, {}, tokenPieces).empty());
    EXPECT_TRUE(createTokenTimings({}, {}, {}, {}, tokenPieces).empty());
}

TEST(AsrTokenPostprocessingTest, ResultConfidence) {
    kestrune::testing::CapturedLog captured;
    EXPECT_FLOAT_EQ(calculateConfidence(2, true, {0.9f, 0.9f}, logger), 0.1f);
    EXPECT_FLOAT_EQ(calculateConfidence(2, false, {0.05f, 0.05f}, logger), 0.1f);
    EXPECT_FLOAT_EQ(calculateConfidence(2, false, {1.2f, 1.0f}, logger), 1.0f);
    EXPECT_FLOAT_EQ(calculateConfidence(2, false, {0.6f, 0.8f}, logger), 0.7f);
    EXPECT_TRUE(captured.log().messages().empty());
    EXPECT_FLOAT_EQ(calculateConfidence(3, false, {0.9f, 0.9f}, logger), 0.5f);
    EXPECT_EQ(captured.log().messages(),
              std::vector<std::string>{"Expected token confidences but got none - this should not happen"});
}

TEST(AsrTokenPostprocessingTest, OverlapRemoval) {
    const std::vector<std::int64_t> same{10, 11, 12};
    const std::vector<std::int64_t> shifted{40, 41, 42};
    struct Case {
        const char* name;
        std::vector<std::int64_t> previous, current;
        DuplicateSearch search;
        DuplicateRemoval expected;
    };
    const std::vector<Case> cases = {
        {"exact suffix-prefix", {5, 6, 7}, {6, 7, 8}, {.maxOverlap = 2}, {{8}, 2}},
        {"exact with close frames", {5, 6, 7}, {6, 7, 8}, {.previousTimestamps = &same, .currentTimestamps = &same}, {{8}, 2}},
        {"frames too far apart", {5, 6, 7}, {6, 7, 8}, {.previousTimestamps = &same, .currentTimestamps = &shifted}, {{6, 7, 8}, 0}},
        {"bounded match takes the tokens in front", {1, 2, 3, 4}, {9, 3, 4, 5}, {}, {{5}, 3}},
        {"seam punctuation alone", {5, 6, 7883}, {7883, 9, 10}, {}, {{9, 10}, 1}},
        {"seam punctuation, then a repeated run", {5, 6, 7956}, {7956, 5, 6, 9}, {}, {{9}, 3}},
        {"caller's punctuation set", {5, 6, 7}, {7, 8}, {.punctuationTokens = std::set<std::int64_t>{7}}, {{8}, 1}},
        {"single previous token", {6}, {6, 7}, {}, {{6, 7}, 0}},
        {"single current token after the seam", {5, 7883}, {7883, 5}, {}, {{5}, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(removeDuplicateTokenSequence(c.previous, c.current, c.search, logger), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kestrune::asr
