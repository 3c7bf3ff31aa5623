#include "osmilune/core/text/segment_seeker.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/tests/fake_whisper_tokenizer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace osmilune {
namespace {

using namespace testing_support;
constexpr std::int64_t x = 9, a = 3, b = 4, c = 5, d = 6;

DecodingResult resultOf(std::vector<std::int64_t> tokens) {
    DecodingResult result;
    for (auto token : tokens) result.tokenLogProbs.push_back({{token, -0.5f}});
    result.tokens = std::move(tokens);
    result.temperature = 0.2f;
    result.avgLogProb = -0.3f;
    result.compressionRatio = 1.5f;
    result.noSpeechProb = 0.1f;
    return result;
}

SeekPointAndSegments seekOf(const DecodingResult& result, std::int64_t currentSeek = 0,
                            DecodingOptions options = {}) {
    FakeWhisperTokenizer tokenizer;
    return SegmentSeeker().findSeekPointAndSegments(result, options, 7, currentSeek, 480000, 16000, T, 8, tokenizer);
}

TEST(SegmentSeekerTest, SeeksPastThirtySevenHoursInSixtyFourBits) {
    // A word ending 40 hours in: 2,304,000,000 samples, past the 32-bit range.
    EXPECT_EQ(SegmentSeeking::seekSamples(144000.0f * 16000.0f), 2304000000);
    EXPECT_EQ(SegmentSeeking::seekSamples(-1.5f), -1);
    EXPECT_EQ(SegmentSeeking::seekSamples(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(SegmentSeeking::seekSamples(std::numeric_limits<float>::infinity()), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SegmentSeeking::seekSamples(-1e30f), std::numeric_limits<std::int64_t>::min());

    // A window 41 hours in moves on from where it started.
    const std::int64_t late = 2400000000;
    EXPECT_EQ(seekOf(resultOf({x, T + 0, a, b, T + 150, T + 150, c, T + 300, E}), late).seek, late + 96000);
    // A timestamp as far as a prefix may put it: an advance of about 3.2e11 samples.
    const auto far = seekOf(resultOf({x, T + 0, a, b, T + 150, T + 150, c, T + 1000000000, E})).seek;
    EXPECT_NEAR(double(far), 3.2e11, 3.2e11 * 1e-6);
}

TEST(SegmentSeekerTest, CutsSegmentsAtTimestampPairsAndSeeksToTheLoneTimestamp) {
    const auto found = seekOf(resultOf({x, T + 0, a, b, T + 150, T + 150, c, T + 300, E}));
    EXPECT_EQ(found.seek, 96000);
    ASSERT_TRUE(found.segments);
    ASSERT_EQ(found.segments->size(), 2u);
    const auto& first = (*found.segments)[0];
    const auto& second = (*found.segments)[1];
    EXPECT_EQ(first.id, 7);
    EXPECT_EQ(second.id, 8);
    EXPECT_FLOAT_EQ(first.start, 0.0f);
    EXPECT_FLOAT_EQ(first.end, 3.0f);
    EXPECT_FLOAT_EQ(second.start, 3.0f);
    EXPECT_FLOAT_EQ(second.end, 6.0f);
    EXPECT_EQ(first.tokens, (std::vector<std::int64_t>{x, T, a, b, T + 150}));
    EXPECT_EQ(second.tokens, (std::vector<std::int64_t>{T + 150, c, T + 300}));
    EXPECT_EQ(second.tokenLogProbs.size(), 3u);
    EXPECT_EQ(first.text, "<|startoftranscript|><|0.00|>w3w4?");
    EXPECT_FLOAT_EQ(first.temperature, 0.2f);
    EXPECT_FLOAT_EQ(first.avgLogprob, -0.3f);
    EXPECT_FLOAT_EQ(first.compressionRatio, 1.5f);
    EXPECT_FALSE(first.words);
}

TEST(SegmentSeekerTest, SkippingSpecialTokensDecodesTextTokensOnly) {
    DecodingOptions options;
    options.skipSpecialTokens = true;
    const auto found = seekOf(resultOf({x, T + 0, a, b, T + 150, T + 150, c, T + 300, E}), 0, options);
    EXPECT_EQ((*found.segments)[0].text, "w3w4");
}

struct SeekCase {
    const char* name;
    std::vector<std::int64_t> tokens;
    std::int64_t seek;
    std::vector<std::pair<float, float>> times;
};

TEST(SegmentSeekerTest, SeekAndSegmentTimesByEnding) {
    const std::vector<SeekCase> cases{
        {"empty", {}, 480000 + 16000, {{1, 31}}},
        {"lone final timestamp", {x, a, b, T + 120, E}, 480000 + 16000, {{1, 3.4f}}},
        {"only 0.00", {T, a, b, E}, 480000 + 16000, {{1, 31}}},
        {"pair then end", {T, a, T + 200, T + 200, E}, 64000 + 16000, {{1, 5}}},
        {"text after last pair", {T, a, T + 100, T + 100, c, d, E}, 480000 + 16000, {{1, 3}, {3, 3}}},
        {"seek T+5", {T, a, T + 5, T + 5, b, T + 5, E}, 1599 + 16000, {{1, 1.1f}, {1.1f, 1.1f}}},
        {"seek T+50", {T, a, T + 50, T + 50, b, T + 50, E}, 16000 + 16000, {{1, 2}, {2, 2}}},
        {"seek T+1500", {T, a, T + 1500, T + 1500, b, T + 1500, E}, 480000 + 16000, {{1, 31}, {31, 31}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto found = seekOf(resultOf(testCase.tokens), 16000);
        EXPECT_EQ(found.seek, testCase.seek);
        ASSERT_TRUE(found.segments);
        ASSERT_EQ(found.segments->size(), testCase.times.size());
        for (std::size_t i = 0; i < testCase.times.size(); ++i) {
            EXPECT_NEAR((*found.segments)[i].start, testCase.times[i].first, 1e-5);
            EXPECT_NEAR((*found.segments)[i].end, testCase.times[i].second, 1e-5);
        }
    }
}

TEST(SegmentSeekerTest, SilenceSkipsUnlessTheAverageLogProbabilityIsHighEnough) {
    auto result = resultOf({T, a, T + 50, E});
    result.noSpeechProb = 0.7f;
    result.avgLogProb = -0.5f;
    DecodingOptions options;
    options.noSpeechThreshold = 0.6f;
    options.logProbThreshold = std::nullopt;
    auto found = seekOf(result, 100, options);
    EXPECT_EQ(found.seek, 480100);
    EXPECT_FALSE(found.segments);

    options.logProbThreshold = -0.5f;  // equal: still silence
    EXPECT_FALSE(seekOf(result, 0, options).segments);
    options.logProbThreshold = -0.6f;
    EXPECT_TRUE(seekOf(result, 0, options).segments);

    options.logProbThreshold = std::nullopt;
    result.noSpeechProb = 0.6f;  // equal to the threshold never skips
    EXPECT_TRUE(seekOf(result, 0, options).segments);
}

// A tokenizer whose ids spell chosen words, one word per token.
class WordTokenizer : public FakeWhisperTokenizer {
public:
    std::map<std::int64_t, std::string> names;
    std::string decode(const std::vector<std::int64_t>& tokens) const override {
        std::string text;
        for (auto token : tokens) text += names.count(token) ? names.at(token) : FakeWhisperTokenizer::decode({token});
        return text;
    }
    WordTokens splitToWordTokens(const std::vector<std::int64_t>& tokenIds) const override {
        WordTokens words;
        for (auto token : tokenIds) {
            words.words.push_back(decode({token}));
            words.wordTokens.push_back({token});
        }
        return words;
    }
};

WordTiming oneTokenWord(std::string text, float start, float end, std::int64_t token = 1, float probability = 0.5f) {
    return {std::move(text), {token}, start, end, probability};
}

TEST(SegmentSeekerTest, WarpingFollowsTheLargestWeightsAndTiesTakeTheLeftMove) {
    SegmentSeeker seeker;
    MultiArray matrix({2, 3}, MultiArrayDataType::Float16);
    matrix.assign({1, 0, 0, 0, 0, 1});
    const auto path = seeker.dynamicTimeWarping(matrix);
    // Zero weights tie everywhere past the first cell, so the path drops a row at once.
    EXPECT_EQ(path.textIndices, (std::vector<std::int64_t>{0, 1, 1, 1}));
    EXPECT_EQ(path.timeIndices, (std::vector<std::int64_t>{0, 0, 1, 2}));
    matrix.assign({1, -1, -1, -1, 1, 1});
    const auto diagonal = seeker.dynamicTimeWarping(matrix);
    EXPECT_EQ(diagonal.textIndices, (std::vector<std::int64_t>{0, 1, 1}));
    EXPECT_EQ(diagonal.timeIndices, (std::vector<std::int64_t>{0, 1, 2}));

    const auto tie = seeker.minCostAndTrace(1, 1, 5, 0);
    EXPECT_EQ(tie.trace, 2);
    EXPECT_EQ(tie.cost, 5);
    EXPECT_EQ(seeker.minCostAndTrace(0, 1, 2, 1).trace, 0);
    EXPECT_EQ(seeker.minCostAndTrace(2, 1, 2, 1).trace, 1);

    MultiArray flat({4}, MultiArrayDataType::Float16);
    try {
        seeker.dynamicTimeWarping(flat);
        FAIL();
    } catch (const WhisperError& error) {
        EXPECT_EQ(error.kind(), WhisperError::Kind::segmentingFailed);
        EXPECT_STREQ(error.what(), "Invalid alignment matrix shape");
    }
}

TEST(SegmentSeekerTest, DurationConstraintsUseTheUpperMiddleAndCapTheMedian) {
    SegmentSeeker seeker;
    auto constraints = seeker.calculateWordDurationConstraints(
        {oneTokenWord(" a", 0, 0.2f), oneTokenWord(" b", 1, 1.4f), oneTokenWord(" c", 2, 2),
         oneTokenWord(" d", 3, 3.6f)});
    EXPECT_NEAR(constraints.constrainedMedian, 0.4f, 1e-6);
    EXPECT_NEAR(constraints.maxDuration, 0.8f, 1e-6);
    constraints = seeker.calculateWordDurationConstraints({oneTokenWord(" a", 0, 1), oneTokenWord(" b", 1, 3)});
    EXPECT_FLOAT_EQ(constraints.constrainedMedian, 0.7f);
    EXPECT_FLOAT_EQ(constraints.maxDuration, 1.4f);
    constraints = seeker.calculateWordDurationConstraints({oneTokenWord(" a", 1, 1)});
    EXPECT_EQ(constraints.constrainedMedian, 0);
    EXPECT_EQ(constraints.maxDuration, 0);
}

TEST(SegmentSeekerTest, LongWordsAreCutOnlyAtSentenceEnds) {
    SegmentSeeker seeker;
    const auto words = seeker.truncateLongWordsAtSentenceBoundaries(
        {oneTokenWord(" long", 0, 3), oneTokenWord(".", 3, 6), oneTokenWord(" next", 6, 9), oneTokenWord("?", 9, 9.2f),
         oneTokenWord(" after", 9.2f, 12.2f), oneTokenWord(" plain", 12.2f, 15.2f)},
        1.4f);
    EXPECT_FLOAT_EQ(words[0].end, 3);  // the first word is never cut
    EXPECT_NEAR(words[1].end, 4.4f, 1e-5);
    EXPECT_NEAR(words[2].start, 7.6f, 1e-5);  // after a sentence end
    EXPECT_NEAR(words[4].start, 10.8f, 1e-5);
    EXPECT_FLOAT_EQ(words[5].start, 12.2f);
}

TEST(SegmentSeekerTest, PunctuationMergesIntoNeighbouringWords) {
    SegmentSeeker seeker;
    const std::string prepend(Constants::defaultPrependPunctuations);
    const std::string append(Constants::defaultAppendPunctuations);
    struct Case {
        const char* name;
        std::vector<WordTiming> words;
        std::vector<std::string> texts;
        float start;
        float end;
    };
    const std::vector<Case> cases{
        {"opening", {oneTokenWord(" (", 0, 1, 1), oneTokenWord("Hello", 1, 2, 2)}, {" (Hello"}, 1, 2},
        {"closing", {oneTokenWord(" Hello", 0, 1, 1), oneTokenWord(".", 1, 2, 2)}, {" Hello."}, 0, 1},
        {"two closing",
         {oneTokenWord(" Hello", 0, 1, 1), oneTokenWord(".", 1, 2, 2), oneTokenWord("\"", 2, 3, 3)},
         {" Hello.\""},
         0,
         1},
        {"after a space", {oneTokenWord(" Hello ", 0, 1, 1), oneTokenWord(",", 1, 2, 2)}, {" Hello "}, 0, 1},
        {"held back without space", {oneTokenWord("(", 0, 1, 1), oneTokenWord("Hi", 1, 2, 2)}, {"Hi"}, 1, 2},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto merged = seeker.mergePunctuations(testCase.words, prepend, append);
        std::vector<std::string> texts;
        for (const auto& item : merged) texts.push_back(item.word);
        EXPECT_EQ(texts, testCase.texts);
        ASSERT_FALSE(merged.empty());
        EXPECT_FLOAT_EQ(merged[0].start, testCase.start);
        EXPECT_FLOAT_EQ(merged[0].end, testCase.end);
    }
    const auto merged =
        seeker.mergePunctuations({oneTokenWord(" (", 0, 1, 1), oneTokenWord("Hello", 1, 2, 2)}, prepend, append);
    EXPECT_EQ(merged[0].tokens, (std::vector<std::int64_t>{1, 2}));
}

TEST(SegmentSeekerTest, SegmentsTakeTheirWordsAndEdges) {
    SegmentSeeker seeker;
    WordTokenizer tokenizer;
    TranscriptionSegment first;
    first.start = 1;
    first.end = 2;
    first.tokens = {T, 1, 2, T + 50};
    TranscriptionSegment second;
    second.start = 2;
    second.end = 3;
    second.tokens = {T + 50, 3, T + 100};
    const std::vector<WordTiming> words{oneTokenWord(" a", 0.1f, 0.4f, 1, 0.456f), oneTokenWord(" b", 0.4f, 0.9f, 2),
                                        {" <|0.00|>c", {T, 3}, 1.0f, 1.5f, 0.9f}};
    const auto updated = seeker.updateSegmentsWithWordTimings({first, second}, words, 16000, 1.0f, 0.4f, 0.8f, tokenizer);
    ASSERT_EQ(updated.size(), 2u);
    ASSERT_EQ(updated[0].words->size(), 2u);
    EXPECT_FLOAT_EQ((*updated[0].words)[0].start, 1.1f);
    EXPECT_FLOAT_EQ((*updated[0].words)[0].probability, 0.46f);
    EXPECT_FLOAT_EQ(updated[0].start, 1.1f);
    EXPECT_FLOAT_EQ(updated[0].end, 1.9f);
    ASSERT_EQ(updated[1].words->size(), 1u);
    EXPECT_EQ((*updated[1].words)[0].word, "w3");  // re-decoded without its special token
    EXPECT_EQ((*updated[1].words)[0].tokens, (std::vector<std::int64_t>{3}));
    EXPECT_FLOAT_EQ(updated[1].end, 2.5f);
}

TEST(SegmentSeekerTest, AddsWordTimestampsThroughTheWholePipeline) {
    SegmentSeeker seeker;
    WordTokenizer tokenizer;
    tokenizer.names = {{1, " Hello"}, {2, " world"}, {3, "."}};
    TranscriptionSegment segment;
    segment.start = 0;
    segment.end = 0.1f;
    segment.tokens = {T, 1, 2, 3, T + 5};
    for (auto token : segment.tokens) segment.tokenLogProbs.push_back({{token, -0.1f}});
    // Six rows (one spare) over six frames; each token peaks one frame after the last.
    MultiArray weights({6, 6}, MultiArrayDataType::Float16);
    std::vector<float> values(36, -1);
    for (int k = 0; k < 5; ++k) values[k * 6 + k] = 1;
    weights.assign(values);
    const auto updated = seeker.addWordTimestamps({segment}, weights, tokenizer, 0, 480000,
                                                  std::string(Constants::defaultPrependPunctuations),
                                                  std::string(Constants::defaultAppendPunctuations), 0, {}, {});
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->size(), 1u);
    const auto& found = *(*updated)[0].words;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].word, " Hello");
    EXPECT_EQ(found[1].word, " world.");
    EXPECT_FLOAT_EQ(found[0].start, 0.02f);
    EXPECT_FLOAT_EQ(found[0].end, 0.04f);
    EXPECT_FLOAT_EQ(found[0].probability, 0.9f);

    // Silence: nothing to align, nothing thrown.
    const auto silent = seeker.addWordTimestamps({}, MultiArray(), tokenizer, 0, 0, "", "", 0, {}, {});
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->empty());
}

TEST(SegmentSeekerTest, RejectsAlignmentWeightsThatCannotHoldTheTokens) {
    SegmentSeeker seeker;
    WordTokenizer tokenizer;
    TranscriptionSegment segment;
    segment.tokens = {T, 1, 2, T + 5};
    const std::vector<std::pair<MultiArray, std::string>> cases{
        {MultiArray(), "Invalid shape in alignmentWeights"},
        {MultiArray({3, 6}, MultiArrayDataType::Float16), "Alignment weights hold fewer rows than the window's tokens"},
    };
    for (const auto& [weights, message] : cases) {
        try {
            seeker.addWordTimestamps({segment}, weights, tokenizer, 0, 0, "", "", 0, {}, {});
            FAIL() << message;
        } catch (const WhisperError& error) {
            EXPECT_EQ(error.kind(), WhisperError::Kind::segmentingFailed);
            EXPECT_EQ(error.message(), message);
        }
    }
}

}  // namespace
}  // namespace osmilune
