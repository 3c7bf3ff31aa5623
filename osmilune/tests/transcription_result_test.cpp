#include "osmilune/core/transcription_result.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace osmilune {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

TEST(TranscriptionTimings, DefaultsAndDerivedValues) {
    TranscriptionTimings timings;
    EXPECT_EQ(timings.pipelineStart, 1.7976931348623157e308);
    EXPECT_EQ(timings.firstTokenTime, 1.7976931348623157e308);
    EXPECT_EQ(timings.inputAudioSeconds, 0.001);
    EXPECT_EQ(timings.realTimeFactor(), 0);
    EXPECT_EQ(timings.speedFactor(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(timings.tokensPerSecond()));
}

TEST(TranscriptionTimings, ReportLaysOutThirtyLines) {
    TranscriptionTimings timings;
    timings.pipelineStart = 100;
    timings.firstTokenTime = 100.25;
    timings.decodingWindowing = 5;
    timings.decodingWordTimestamps = 2;
    timings.decodingLoop = 12;
    timings.fullPipeline = 10;
    timings.totalDecodingWindows = 2;
    timings.totalDecodingFallbacks = 3;
    timings.inputAudioSeconds = 40;
    auto report = lines(timings.report(17));
    ASSERT_EQ(report.size(), 30u);
    EXPECT_EQ(report[0], "---- Transcription Timings ----");
    // Windowing less word timestamps, 3000 ms of a 12000 ms total.
    EXPECT_EQ(report[12], "- Windowing:          3000.00 ms /      2 runs ( 1500.00 ms/run) 25.00%");
    EXPECT_EQ(report[15], "-------------------------------");
    EXPECT_EQ(report[24], "Time to first token:           0.25 seconds");
    EXPECT_EQ(report[25], "Total Tokens:                  17");
    EXPECT_EQ(report[27], "Real Time Factor:              0.250");
    EXPECT_EQ(report[28], "Speed Factor:                  4.000");
    EXPECT_EQ(report[29], "Fallbacks:                     3.0");

    auto idle = lines(TranscriptionTimings{}.report(0));
    EXPECT_EQ(idle[24], "Time to first token:           0.00 seconds");
    EXPECT_NE(idle[1].find("nan%"), std::string::npos) << idle[1];
    EXPECT_EQ(idle[29], "Fallbacks:                     0.0");
}

TEST(TranscriptionTimings, JsonNeedsAllThirtyThreeKeys) {
    TranscriptionTimings timings;
    timings.encoding = 1.25;
    Json json = timings.toJson();
    EXPECT_EQ(json.size(), 33u);
    EXPECT_EQ(json.begin().key(), "pipelineStart");
    EXPECT_EQ(TranscriptionTimings::fromJson(Json::parse(json.dump())), timings);
    json.erase("fullPipeline");
    EXPECT_THROW(TranscriptionTimings::fromJson(json), JSONDecodingError);
}

TranscriptionSegment cafeSegment(std::int64_t id, std::optional<std::vector<WordTiming>> words) {
    TranscriptionSegment result;
    result.id = id;
    result.text = " caf\u00e9";
    result.tokens = {50364, 400};
    result.tokenLogProbs = {{{50364, -0.5f}}, {{400, -0.25f}}};
    result.words = std::move(words);
    return result;
}

TEST(TranscriptionResult, SeekTimeIsAlwaysWrittenButOnlyTheStructMayOmitIt) {
    TranscriptionResult result("hello", {cafeSegment(0, std::nullopt)}, "en", TranscriptionTimings{});
    Json json = result.toJson();
    ASSERT_TRUE(json.contains("seekTime"));
    EXPECT_TRUE(json["seekTime"].is_null());
    EXPECT_FALSE(json["segments"][0].contains("words"));
    EXPECT_EQ(json["segments"][0]["tokenLogProbs"][0], Json::parse(R"({"50364": -0.5})"));
    EXPECT_FALSE(TranscriptionResult::fromJson(json)->seekTime());

    Json withoutKey = json;
    withoutKey.erase("seekTime");
    EXPECT_THROW(TranscriptionResult::fromJson(withoutKey), JSONDecodingError);
    EXPECT_FALSE(TranscriptionResultStruct::fromJson(withoutKey).seekTime);
    EXPECT_FALSE((TranscriptionResultStruct{"", {}, "en", {}, std::nullopt}.toJson().contains("seekTime")));

    result.setSeekTime(30.0f);
    auto copy = TranscriptionResult::fromJson(Json::parse(result.toJson().dump()));
    EXPECT_EQ(copy->seekTime(), 30.0f);
    EXPECT_EQ(copy->segments(), result.segments());
    EXPECT_EQ(copy->timings(), result.timings());

    Json badToken = json;
    badToken["segments"][0]["tokenLogProbs"][0] = Json::parse(R"({"fifty": -0.5})");
    EXPECT_THROW(TranscriptionResult::fromJson(badToken), JSONDecodingError);
}

TEST(TranscriptionSegment, EqualityFollowsTheValuesNotTheirBits) {
    TranscriptionSegment composed = cafeSegment(1, std::vector<WordTiming>{});
    TranscriptionSegment decomposed = composed;
    decomposed.text = " cafe\u0301";  // canonically equivalent
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(hashValue(composed), hashValue(decomposed));

    TranscriptionSegment absent = cafeSegment(1, std::nullopt);
    EXPECT_NE(composed, absent) << "an empty word list is not an absent one";
    auto reread = TranscriptionSegment::fromJson(composed.toJson());
    ASSERT_TRUE(reread.words);
    EXPECT_TRUE(reread.words->empty());

    WordTiming positive{"a", {1}, 0.0f, 1.0f, 0.5f};
    WordTiming negative{"a", {1}, -0.0f, 1.0f, 0.5f};
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(hashValue(positive), hashValue(negative));

    TranscriptionSegment nan = cafeSegment(2, std::nullopt);
    nan.noSpeechProb = std::nanf("");
    EXPECT_NE(nan, nan);
    EXPECT_FLOAT_EQ(WordTiming({"b", {}, 2.0f, 1.5f, 0}).duration(), -0.5f);
}

TEST(TranscriptionResult, AllWordsFollowSegmentOrder) {
    WordTiming one{"one", {1}, 0, 1, 1};
    WordTiming two{"two", {2}, 1, 2, 1};
    WordTiming three{"three", {3}, 2, 3, 1};
    TranscriptionResult result("", {cafeSegment(0, std::vector{one, two}), cafeSegment(1, std::nullopt),
                                    cafeSegment(2, std::vector{three})},
                               "en", {});
    EXPECT_EQ(result.allWords(), (std::vector{one, two, three}));
    EXPECT_TRUE(TranscriptionResult("", {cafeSegment(0, std::nullopt)}, "en", {}).allWords().empty());
    EXPECT_TRUE(TranscriptionResult("", {}, "en", {}).allWords().empty());
}

}  // namespace
}  // namespace osmilune
