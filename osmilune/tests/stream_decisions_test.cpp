#include "osmilune/core/audio_stream_transcriber.hpp"
#include "osmilune/utilities/text_utilities.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace osmilune {
namespace {

std::vector<std::int64_t> repeated(std::size_t count) { return std::vector<std::int64_t>(count, 50364); }

std::vector<std::int64_t> distinct(std::size_t count) {
    std::vector<std::int64_t> tokens(count);
    // Spread-out ids that zlib cannot shorten much.
    for (std::size_t i = 0; i < count; ++i) tokens[i] = static_cast<std::int64_t>((i * 2654435761u) % 50000);
    return tokens;
}

TEST(CompressionRatio, RepetitionCompressesWell) {
    EXPECT_GT(TextUtilities::compressionRatio(repeated(100)), 10.0f);
    EXPECT_LT(TextUtilities::compressionRatio(distinct(60)), 2.4f);
    EXPECT_EQ(TextUtilities::compressionRatio(std::vector<std::int64_t>{}), 0.0f);
}

TEST(ShouldStopEarly, WatchesTheLatestTokensAndTheAverageLogProbability) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> tokens;
        std::optional<float> avgLogprob;
        bool withoutThresholds;
        std::optional<bool> expected;
    };
    std::vector<std::int64_t> repetitiveTail = distinct(40);
    auto tail = repeated(60);
    repetitiveTail.insert(repetitiveTail.end(), tail.begin(), tail.end());
    std::vector<std::int64_t> repetitiveHead = repeated(60);
    auto varied = distinct(60);
    repetitiveHead.insert(repetitiveHead.end(), varied.begin(), varied.end());
    for (const Case& c : {
             Case{"repetitive tail", repetitiveTail, -0.1f, false, false},
             Case{"only the head repeats", repetitiveHead, -0.1f, false, std::nullopt},
             Case{"too few tokens to judge", repeated(60), -0.1f, false, std::nullopt},
             Case{"improbable", repeated(10), -2.0f, false, false},
             Case{"no average yet", repeated(10), std::nullopt, false, std::nullopt},
             // Without a ratio threshold any positive ratio stops; without a log-probability
             // threshold the average is not judged.
             Case{"no thresholds", distinct(61), -5.0f, true, false},
             Case{"no thresholds, short", distinct(60), -5.0f, true, std::nullopt}}) {
        DecodingOptions options;
        if (c.withoutThresholds) {
            options.compressionRatioThreshold.reset();
            options.logProbThreshold.reset();
        }
        TranscriptionProgress progress;
        progress.tokens = c.tokens;
        progress.avgLogprob = c.avgLogprob;
        EXPECT_EQ(AudioStreamTranscriber::shouldStopEarly(progress, options, 60), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace osmilune
