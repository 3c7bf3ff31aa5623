#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_tokenizer.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr {
namespace {

using Config = NemotronMultilingualStreamingConfig;

TEST(NemotronMultilingualConfig, EmptyObjectIsTheDefault) {
    const Config config = Config::fromJsonText("{}");
    EXPECT_EQ(config, Config{});
    EXPECT_EQ(config.chunkMs, 1120);
    EXPECT_EQ(config.totalMelFrames, 121);
    EXPECT_EQ(config.chunkSamples(), 17920);
}

struct ConfigCase {
    const char* json;
    Config expected;
};

Config with(auto change) {
    Config config;
    change(config);
    return config;
}

class ConfigFile : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFile, ReadsKeysOfTheExpectedKindOnly) {
    EXPECT_EQ(Config::fromJsonText(GetParam().json), GetParam().expected) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigFile,
    ::testing::Values(
        // Derived defaults follow chunk_mel_frames, never pre_encode_cache.
        ConfigCase{R"({"chunk_mel_frames": 56})", with([](Config& c) { c.chunkMelFrames = 56, c.chunkMs = 560, c.totalMelFrames = 65; })},
        ConfigCase{R"({"chunk_mel_frames": 56, "pre_encode_cache": 5})",
                   with([](Config& c) { c.chunkMelFrames = 56, c.chunkMs = 560, c.totalMelFrames = 65, c.preEncodeCache = 5; })},
        ConfigCase{R"({"chunk_mel_frames": 56, "chunk_ms": 600, "total_mel_frames": 70})",
                   with([](Config& c) { c.chunkMelFrames = 56, c.chunkMs = 600, c.totalMelFrames = 70; })},
        ConfigCase{R"({"vocab_size": 1024})", with([](Config& c) { c.vocabSize = 1024, c.blankIdx = 1024; })},
        ConfigCase{R"({"vocab_size": 1024, "blank_idx": 0})", with([](Config& c) { c.vocabSize = 1024, c.blankIdx = 0; })},
        ConfigCase{R"({"vocab_size": "1024"})", Config{}},
        ConfigCase{R"({"sample_rate": "16000", "mel_features": 80.5})", Config{}},
        ConfigCase{R"({"cache_time_shape": [1, "24", 1024, 8]})", Config{}},
        ConfigCase{R"({"cache_channel_shape": [1, 2, 3], "cache_time_shape": []})",
                   with([](Config& c) { c.cacheChannelShape = {1, 2, 3}, c.cacheTimeShape = {}; })},
        ConfigCase{R"({"lang_tag_token_ids": [5, 5, 7]})", with([](Config& c) { c.langTagTokenIds = {5, 7}; })},
        ConfigCase{R"({"prompt_dictionary": {"en": 1, "de": "2"}})", Config{}},
        ConfigCase{R"({"prompt_dictionary": {"en": 1}, "default_prompt_id": 7, "num_prompts": 8, "unknown": true})",
                   with([](Config& c) { c.promptDictionary = {{"en", 1}}, c.defaultPromptId = 7, c.numPrompts = 8; })},
        ConfigCase{R"({"encoder_dim": -3, "decoder_hidden": 0, "decoder_layers": 1})",
                   with([](Config& c) { c.encoderDim = -3, c.decoderHidden = 0, c.decoderLayers = 1; })}));

TEST(NemotronMultilingualConfig, RejectsATopLevelOtherThanAnObject) {
    EXPECT_EQ(kestrune::testing::errorOf([] { Config::fromJsonText("[1, 2]"); }),
              "ASR processing failed: Invalid multilingual metadata.json format");
    EXPECT_NE(kestrune::testing::errorOf([] { Config::fromJsonText("{"); }), "(no error)");
    EXPECT_NE(kestrune::testing::errorOf([] { Config::fromFile("/nonexistent/metadata.json"); }), "(no error)");
}

TEST(NemotronMultilingualConfig, ReadsTheFile) {
    test_support::ml::TempDir folder;
    std::ofstream(folder.path() / "metadata.json") << R"({"chunk_mel_frames": 56})";
    EXPECT_EQ(Config::fromFile(folder.path() / "metadata.json").chunkSamples(), 8960);
}

struct PromptCase {
    std::optional<std::string> language;
    std::int64_t expected;
};

class PromptLookup : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptLookup, TriesTheCodeThenItsCommonSpellings) {
    Config config;
    config.promptDictionary = {{"en", 1}, {"pt-BR", 2}, {"auto", 101}, {"en-US", 3}, {"zh-hans-CN", 4}};
    EXPECT_EQ(config.promptId(GetParam().language), GetParam().expected) << GetParam().language.value_or("(none)");
}

INSTANTIATE_TEST_SUITE_P(Codes, PromptLookup,
                         ::testing::Values(PromptCase{"pt_br", 2}, PromptCase{"pt-br", 2}, PromptCase{"EN-us", 3},
                                         PromptCase{"EN_us", 3}, PromptCase{"en", 1}, PromptCase{"EN", 1},
                                         PromptCase{"en-AU", 1}, PromptCase{"fr", 101}, PromptCase{"", 101},
                                         PromptCase{std::nullopt, 101}, PromptCase{"zh-hans-cn", 101},
                                         PromptCase{"-", 101}));

TEST(NemotronMultilingualConfig, AnEmptyDictionaryGivesTheDefault) {
    Config config;
    config.promptDictionary.clear();
    config.defaultPromptId = 9;
    EXPECT_EQ(config.promptId("auto"), 9);
}

class MultilingualTokenizer : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder.path() / "tokenizer.json")
            << R"({"5": "<en>", "6": "<de>", "10": "\u2581Hello", "11": "\u2581world", "12": ".", "13": "\u2581",
                  "14": "\tx\u2581\u2581\u2581y\n"})";
    }
    NemotronMultilingualTokenizer make(std::set<std::int64_t> tags = {5, 6}) {
        return NemotronMultilingualTokenizer(folder.path() / "tokenizer.json", std::move(tags));
    }
    test_support::ml::TempDir folder;
};

TEST_F(MultilingualTokenizer, LeavesTagsOutAndReportsTheFirst) {
    const auto tokenizer = make();
    using Decoded = NemotronMultilingualDecoded;
    EXPECT_EQ(tokenizer.decode({5, 10, 11, 12}), (Decoded{"Hello world.", "en"}));
    EXPECT_EQ(tokenizer.decode({10, 6, 11, 5}), (Decoded{"Hello world", "de"}));
    EXPECT_EQ(tokenizer.decode({10, 99, 11}), (Decoded{"Hello world", std::nullopt}));
    EXPECT_EQ(tokenizer.decode({10, 13, 11}), (Decoded{"Hello world", std::nullopt}));
    EXPECT_EQ(tokenizer.decode({5}), (Decoded{"", "en"}));
    EXPECT_EQ(tokenizer.decode({}), (Decoded{"", std::nullopt}));
    // Tabs and line breaks inside stay; only spaces collapse; a tab at the start is trimmed.
    EXPECT_EQ(tokenizer.decode({14}).text, "x y\n");
    EXPECT_EQ(make({}).decode({5, 10}).text, "<en> Hello");
    // A tag id without a piece does not block a later one.
    EXPECT_EQ(make({5, 6, 77}).decode({77, 6}).detectedLanguage, "de");
}

TEST_F(MultilingualTokenizer, FindsTagsAndPieces) {
    const auto tokenizer = make();
    EXPECT_EQ(tokenizer.langTagTokenId("en"), 5);
    EXPECT_EQ(tokenizer.langTagTokenId("EN"), std::nullopt);
    EXPECT_EQ(tokenizer.langTagTokenId("fr"), std::nullopt);
    EXPECT_EQ(tokenizer.rawToken(5), "<en>");
    EXPECT_EQ(tokenizer.rawToken(10), "\u2581Hello");
    EXPECT_EQ(tokenizer.rawToken(99), std::nullopt);
    EXPECT_EQ(NemotronMultilingualTokenizer::stripAngleBrackets("<fr>"), "fr");
    EXPECT_EQ(NemotronMultilingualTokenizer::stripAngleBrackets("<>"), "");
    for (const char* unchanged : {"<", "fr>", "x", ""})
        EXPECT_EQ(NemotronMultilingualTokenizer::stripAngleBrackets(unchanged), unchanged);
}

TEST_F(MultilingualTokenizer, AMissingVocabularyFails) {
    EXPECT_NE(kestrune::testing::errorOf([] { NemotronMultilingualTokenizer("/nonexistent/tokenizer.json", {}); }), "(no error)");
}

}  // namespace
}  // namespace kestrune::asr
