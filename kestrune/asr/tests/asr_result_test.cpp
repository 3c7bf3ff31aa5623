#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "kestrune/asr/parakeet/asr_config.hpp"
#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/shared/asr_error.hpp"

namespace kestrune::asr {
namespace {

TokenTiming token(const std::string& text, double start, double end) { return {text, 1, start, end, 0.9f}; }

TEST(ASRConfigTest, ClampsOnlyConcurrencyAndTheSeamGap) {
    const auto& base = ASRConfig::defaultConfig();
    auto make = [&](std::int64_t concurrency, double gap) {
        return ASRConfig(base.sampleRate, base.tdtConfig, base.encoderHiddenSize, concurrency, base.streamingEnabled,
                         base.streamingThreshold, base.melChunkContextOverride, base.dualDecodeArbitration,
                         base.seamGapRepair, gap);
    };
    EXPECT_EQ(make(0, 1.5).parallelChunkConcurrency, 1);
    EXPECT_EQ(make(-3, 1.5).parallelChunkConcurrency, 1);
    EXPECT_EQ(make(8, 1.5).parallelChunkConcurrency, 8);
    EXPECT_EQ(make(4, 0.2).seamGapRepairMinGapSeconds, 0.5);
    EXPECT_EQ(make(4, 2.0).seamGapRepairMinGapSeconds, 2.0);
    EXPECT_EQ(make(4, NAN).seamGapRepairMinGapSeconds, 0.5);
    EXPECT_TRUE(base.melChunkContext());
    auto overridden = base;
    overridden.melChunkContextOverride = false;
    EXPECT_FALSE(overridden.melChunkContext());
    EXPECT_EQ(base.sampleRate, 16000);
    EXPECT_EQ(base.streamingThreshold, 480000);
}

TEST(ASRResultTest, JsonWritesOptionalKeysOnlyWhenPresent) {
    const ASRResult plain{"hi", 0.5f, 10, 0.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    const nlohmann::json json = plain;
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"confidence", "duration", "processingTime", "text"}));
    EXPECT_EQ(json.get<ASRResult>(), plain);
    EXPECT_FLOAT_EQ(plain.rtfx(), 20.0f);

    auto withExtras = nlohmann::json::parse(R"({"text":"a","confidence":1,"duration":2,"processingTime":0,
        "unknown":[1],"tokenTimings":[{"token":"\u2581a","tokenId":3,"startTime":0,"endTime":0.08,"confidence":1}],
        "ctcAppliedTerms":["Kestrune"]})");
    const auto decoded = withExtras.get<ASRResult>();
    ASSERT_TRUE(decoded.tokenTimings);
    EXPECT_EQ(decoded.tokenTimings->at(0).tokenId, 3);
    EXPECT_EQ(decoded.ctcAppliedTerms, (std::vector<std::string>{"Kestrune"}));
    EXPECT_FALSE(decoded.ctcDetectedTerms);
    EXPECT_TRUE(std::isinf(decoded.rtfx()));
    EXPECT_EQ(nlohmann::json(decoded).get<ASRResult>(), decoded);

    auto missing = json;
    missing.erase("processingTime");
    EXPECT_THROW(missing.get<ASRResult>(), nlohmann::json::exception);
    auto wrongType = json;
    wrongType["text"] = 3;
    EXPECT_THROW(wrongType.get<ASRResult>(), nlohmann::json::exception);
}

TEST(ASRResultTest, RescoringKeepsTimingsAndConfidence) {
    const ASRResult result{"helo", 0.7f, 1, 1, std::vector<TokenTiming>{token("\u2581helo", 0, 1)},
                           std::nullopt, std::nullopt, std::nullopt};
    const auto rescored = result.withRescoring("hello", std::vector<std::string>{"hello"}, std::nullopt);
    EXPECT_EQ(rescored.text, "hello");
    EXPECT_EQ(rescored.tokenTimings, result.tokenTimings);
    EXPECT_EQ(rescored.confidence, 0.7f);
    EXPECT_EQ(rescored.ctcDetectedTerms, (std::vector<std::string>{"hello"}));
}

struct WordCase {
    const char* name;
    std::vector<TokenTiming> tokens;
    std::vector<WordTiming> words;
};

class WordTimingsTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordTimingsTest, JoinsSubwordTokens) {
    EXPECT_EQ(buildWordTimings(GetParam().tokens), GetParam().words) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordTimingsTest,
    ::testing::Values(
        WordCase{"empty", {}, {}},
        WordCase{"marks and punctuation",
                 {token("\u2581hel", 0.0, 0.1), token("lo", 0.1, 0.2), token("\u2581world", 0.3, 0.4),
                  token(".", 0.4, 0.5)},
                 {{"hello", 0.0, 0.2}, {"world.", 0.3, 0.5}}},
        WordCase{"blank and pad skipped", {token("\u2581a", 0, 1), token("<blank>", 1, 2), token("b", 2, 3),
                                           token("<pad>", 3, 4)}, {{"ab", 0, 3}}},
        WordCase{"bare mark opens an empty word", {token("\u2581", 0, 1), token("x", 1, 2), token("y", 2, 3)},
                 {{"xy", 1, 3}}},
        WordCase{"spaces start words, blank words dropped",
                 {token(" a", 0, 1), token(" b", 1, 2), token(" \t", 2, 3), token("\u2581\u3000", 3, 4)},
                 {{"a", 0, 1}, {"b", 1, 2}}},
        WordCase{"first token without mark", {token("ab", 0.5, 1), token("c", 1, 2)}, {{"abc", 0.5, 2}}},
        WordCase{"line breaks are kept", {token("\u2581a\n", 0, 1)}, {{"a\n", 0, 1}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ASRErrorTextTest, FileAccessNamesThePathAndTheError) {
    EXPECT_STREQ(ASRError::invalidAudioData().what(),
                 "Invalid audio data provided. Must be at least 300ms of 16kHz audio.");
    EXPECT_STREQ(ASRError::fileAccessFailed("/tmp/a b.wav", std::runtime_error("No such file")).what(),
                 "Failed to access audio file at /tmp/a b.wav: No such file");
}

}  // namespace
}  // namespace kestrune::asr
