#include "osmilune/tests/transcription_fixtures.hpp"
#include "osmilune/core/extensions.hpp"
#include "osmilune/core/transcription_utilities.hpp"
#include "osmilune/utilities/text_utilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace osmilune {
namespace {

using Clips = std::vector<std::pair<std::int64_t, std::int64_t>>;

using testing_support::segment;
using testing_support::word;

std::vector<WordTiming> words(std::initializer_list<const char*> texts) {
    std::vector<WordTiming> list;
    float t = 0;
    for (const char* text : texts) {
        list.push_back(word(text, t, t + 0.5f));
        t += 0.5f;
    }
    return list;
}

std::vector<std::string> texts(const std::vector<WordTiming>& list) {
    std::vector<std::string> out;
    for (const auto& w : list) out.push_back(w.word);
    return out;
}

TEST(CompressionRatio, RawDeflateOfTokenIdsAndText) {
    EXPECT_GT(TextUtilities::compressionRatio(std::vector<std::int64_t>(100, 50364)), 2.4f);
    std::vector<std::int64_t> ordered(100);
    for (int i = 0; i < 100; ++i) ordered[i] = i;
    EXPECT_NEAR(TextUtilities::compressionRatio(ordered), 2.55f, 0.05f);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> ids(0, 50000);
    std::vector<std::int64_t> scattered(100);
    for (auto& id : scattered) id = ids(random);
    EXPECT_NEAR(TextUtilities::compressionRatio(scattered), 1.3f, 0.1f);
    EXPECT_EQ(TextUtilities::compressionRatio(std::vector<std::int64_t>{}), 0.0f) << "2-byte stream, no fallback";

    EXPECT_EQ(TextUtilities::compressionRatio(std::string_view("")), std::numeric_limits<float>::infinity());
    EXPECT_EQ(TextUtilities::compressionRatio(std::string_view("\xff\xfe")), std::numeric_limits<float>::infinity());
    std::string repeated;
    for (int i = 0; i < 50; ++i) repeated += "the same words ";
    EXPECT_GT(TextUtilities::compressionRatio(std::string_view(repeated)), 10.0f);
    // A raw stream has no header: 3 bytes of text cannot compress below 3 + framing.
    EXPECT_GT(TextUtilities::compressionRatio(std::string_view("abc")), 0.5f);
}

TEST(TranscriptionUtilities, ShiftsSegmentsBySecondsOrSamples) {
    TranscriptionSegment s = segment(1.0f, 2.0f, " Hi");
    s.seek = 100;
    s.words = std::vector<WordTiming>{word(" Hi", 1.0f, 2.0f)};
    const auto bySeconds = TranscriptionUtilities::updateSegmentTimings(s, 1.5f);
    EXPECT_EQ(bySeconds.seek, 24100);
    EXPECT_EQ(bySeconds.start, 2.5f);
    EXPECT_EQ(bySeconds.end, 3.5f);
    EXPECT_EQ((*bySeconds.words)[0].start, 2.5f);
    EXPECT_EQ(bySeconds.text, " Hi");
    const auto bySamples = TranscriptionUtilities::updateSegmentTimings(s, std::int64_t{8000});
    EXPECT_EQ(bySamples.seek, 8100);
    EXPECT_EQ(bySamples.start, 1.5f);
    EXPECT_EQ((*bySamples.words)[0].end, 2.5f);
    TranscriptionSegment bare = segment(0, 1, "x");
    EXPECT_FALSE(TranscriptionUtilities::updateSegmentTimings(bare, 2.0f).words.has_value());
    // Seconds that are no number move the seek by no samples, as every seconds-to-samples count does.
    EXPECT_EQ(TranscriptionUtilities::updateSegmentTimings(s, std::numeric_limits<float>::quiet_NaN()).seek, 100);
}

TEST(TranscriptionUtilities, FormatsSegmentsWithTheirTextUnchanged) {
    const std::vector<TranscriptionSegment> segments{segment(0.0f, 2.4f, " Hello"), segment(62.125f, 64.0f, "")};
    EXPECT_EQ(TranscriptionUtilities::formatSegments(segments, true),
              (std::vector<std::string>{"[0.00 --> 2.40]  Hello", "[62.12 --> 64.00] "}));
    EXPECT_EQ(TranscriptionUtilities::formatSegments(segments, false), (std::vector<std::string>{" Hello", ""}));
}

TEST(TranscriptionUtilities, ComparesWordListsByTheirNormalisedWords) {
    const auto first = words({" Hello,", "well-known", "a", "b"});
    const auto second = words({"hello", "well known", "x", "b", "c"});
    const auto prefix = TranscriptionUtilities::findLongestCommonPrefix(first, second);
    EXPECT_EQ(texts(prefix), (std::vector<std::string>{"hello", "well known"})) << "taken from the second list";
    EXPECT_EQ(prefix[1].start, 0.5f);
    EXPECT_EQ(texts(TranscriptionUtilities::findLongestDifferentSuffix(first, second)),
              (std::vector<std::string>{"x", "b", "c"}));
    EXPECT_TRUE(TranscriptionUtilities::findLongestDifferentSuffix(second, second).empty());
    const auto other = words({"nothing", "alike"});
    EXPECT_EQ(TranscriptionUtilities::findLongestDifferentSuffix(other, second).size(), second.size());
    EXPECT_EQ(TranscriptionUtilities::findLongestCommonPrefix(words({"hello"}), second).size(), 1u)
        << "only up to the shorter list";
}

std::shared_ptr<TranscriptionResult> result(std::string text, int segmentCount, double start, double pipeline,
                                            std::string language = "en") {
    std::vector<TranscriptionSegment> segments;
    for (int i = 0; i < segmentCount; ++i) segments.push_back(segment(float(i), float(i + 1), "s"));
    TranscriptionTimings timings;
    timings.pipelineStart = start;
    timings.firstTokenTime = start + 1;
    timings.fullPipeline = pipeline;
    timings.inputAudioSeconds = 30;
    timings.decodingLoop = 2;
    timings.totalDecodingLoops = 10;
    timings.modelLoading = start / 10;
    timings.encoderSpecializationTime = 4;
    return std::make_shared<TranscriptionResult>(std::move(text), std::move(segments), std::move(language), timings);
}

TEST(TranscriptionUtilities, MergesResultsIntoOne) {
    const auto a = result(" one", 3, 10.0, 5.0, "fr");
    const auto b = result(" two", 3, 12.0, 4.0, "de");
    const auto merged = TranscriptionUtilities::mergeTranscriptionResults({a, nullptr, b});
    EXPECT_EQ(merged->text(), " one   two");
    std::vector<std::int64_t> ids;
    for (const auto& s : merged->segments()) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(merged->language(), "fr");
    EXPECT_FALSE(merged->seekTime());
    const auto t = merged->timings();
    EXPECT_EQ(t.pipelineStart, 10.0);
    EXPECT_EQ(t.firstTokenTime, 11.0);
    EXPECT_EQ(t.fullPipeline, 6.0) << "the span 10 ... 16, below the sum 9";
    EXPECT_EQ(t.inputAudioSeconds, 60.0);
    EXPECT_EQ(t.decodingLoop, 4.0);
    EXPECT_EQ(t.totalDecodingLoops, 20.0);
    EXPECT_EQ(t.modelLoading, 1.2);
    EXPECT_EQ(t.encoderSpecializationTime, 0.0);

    const auto sequential = TranscriptionUtilities::mergeTranscriptionResults(
        {result("", 0, 0.0, 1.0), result("", 0, 5.0, 1.0)});
    EXPECT_EQ(sequential->timings().fullPipeline, 2.0) << "the sum, below the span 0 ... 6";

    const auto leading = TranscriptionUtilities::mergeTranscriptionResults({nullptr, a});
    EXPECT_EQ(leading->text(), "  one");
    EXPECT_EQ(leading->segments().front().id, 0);
    const auto confirmed =
        TranscriptionUtilities::mergeTranscriptionResults({a}, std::vector<WordTiming>{word(" Hi"), word(" there")});
    EXPECT_EQ(confirmed->text(), " Hi there");

    const auto none = TranscriptionUtilities::mergeTranscriptionResults({nullptr});
    EXPECT_EQ(none->language(), "en");
    EXPECT_EQ(none->timings().pipelineStart, 0.0);
    EXPECT_EQ(none->timings().inputAudioSeconds, 0.0);
    EXPECT_EQ(none->timings().fullPipeline, 0.0);
}

TEST(Extensions, OptionalArraysContainsAndNormalized) {
    ChunkOutcome two{{result("a", 0, 0, 0), result("b", 0, 0, 0)}, nullptr};
    ChunkOutcome failed{{}, std::make_exception_ptr(std::runtime_error("no"))};
    ChunkOutcome empty{{}, nullptr};
    const auto arrays = toOptionalArrays({two, failed, empty});
    ASSERT_EQ(arrays.size(), 3u);
    ASSERT_TRUE(arrays[0]);
    EXPECT_EQ((*arrays[0])[1]->text(), "b");
    EXPECT_FALSE(arrays[1]);
    ASSERT_TRUE(arrays[2]);
    EXPECT_TRUE(arrays[2]->empty());

    const std::vector<TranscriptionSegment> segments{segment(1.0f, 2.0f, "a"), segment(2.0f, 3.0f, "b")};
    EXPECT_TRUE(contains(segments, segment(2.0f, 9.0f, "other")));
    EXPECT_FALSE(contains(segments, segment(1.5f, 2.0f, "a")));
    EXPECT_FALSE(contains({}, segment(1.0f, 2.0f, "a")));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(contains({segment(nan, 1.0f, "")}, segment(nan, 1.0f, "")));

    EXPECT_EQ(normalized("well-known,   word"), "well known word");
    EXPECT_EQ(normalized(" Hello, World! \n"), "hello world");
    EXPECT_EQ(normalized("\u00c9T\u00c9\u2026"), "\u00e9t\u00e9");
    EXPECT_EQ(normalized("--"), "");
}

TEST(SeekClips, PairClipTimesInSinglePrecision) {
    struct Case {
        std::vector<float> times;
        std::int64_t frames;
        Clips clips;
    };
    for (const Case& c : {
             Case{{}, 480000, {{0, 480000}}},
             Case{{}, 0, {{0, 0}}},
             Case{{10.0f}, 500000, {{160000, 500000}}},
             Case{{0, 5, 10}, 480000, {{0, 80000}, {160000, 480000}}},
             Case{{0, 5, 10, 15}, 7, {{0, 80000}, {160000, 240000}}},
             Case{{2.5f, 1.0f}, 480000, {{40000, 16000}}},
             Case{{0.00390625f, -0.00390625f}, 1, {{63, -63}}},  // 62.5 and -62.5: away from zero
             // 435970.5 in single precision (435970.49 in double): rounds up.
             Case{{27.24815559387207f}, 1, {{435971, 1}}},
         }) {
        DecodingOptions options;
        options.clipTimestamps = c.times;
        EXPECT_EQ(options.prepareSeekClips(c.frames), c.clips) << testing::PrintToString(c.times);
    }
    DecodingOptions wild;
    wild.clipTimestamps = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 1e30f};
    EXPECT_EQ(wild.prepareSeekClips(5), (Clips{{0, std::numeric_limits<std::int64_t>::max()},
                                               {std::numeric_limits<std::int64_t>::min(),
                                                std::numeric_limits<std::int64_t>::max()}}));
}

}  // namespace
}  // namespace osmilune
