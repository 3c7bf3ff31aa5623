#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kestrune/tts/kokoro_ane/kokoro_ane_constants.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_arrays.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesis_result.hpp"

namespace kestrune::tts {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;
using Variant = KokoroAneVariant;

TEST(KokoroAneVariant, CataloguesRepositoriesAndDefaultVoices) {
    EXPECT_EQ(Variant::fromRawValue("english"), Variant(Variant::english));
    for (const char* raw : {"English", "zh", ""}) EXPECT_FALSE(Variant::fromRawValue(raw)) << raw;
    const struct {
        Variant::Value variant;
        std::size_t voices;
        const char* folder;
        bool voicesSubdir;
    } cases[] = {
        {Variant::english, 54, "kokoro-82m-coreml/ANE", false},   {Variant::mandarin, 103, "kokoro-82m-coreml/ANE-zh", true},
        {Variant::japanese, 5, "kokoro-82m-coreml/ANE-ja", true}, {Variant::spanish, 3, "kokoro-82m-coreml/ANE", false},
        {Variant::french, 1, "kokoro-82m-coreml/ANE", false},
    };
    for (const auto& c : cases) {
        const Variant variant(c.variant);
        const auto& voices = variant.knownVoices();
        EXPECT_EQ(voices.size(), c.voices) << variant.rawValue();
        EXPECT_TRUE(std::is_sorted(voices.begin(), voices.end())) << variant.rawValue();
        EXPECT_TRUE(std::adjacent_find(voices.begin(), voices.end()) == voices.end()) << variant.rawValue();
        EXPECT_TRUE(std::binary_search(voices.begin(), voices.end(), std::string(variant.defaultVoice())))
            << variant.rawValue();
        EXPECT_EQ(variant.repo().folderName(), c.folder);
        EXPECT_EQ(variant.useVoicesSubdir(), c.voicesSubdir);
        EXPECT_EQ(Variant::fromRawValue(variant.rawValue()), variant);
    }
    const auto& mandarin = KokoroAneConstants::mandarinVoices();
    for (const char* voice : {"zf_001", "zf_099", "zm_100", "zm_009", "af_maple"}) {
        EXPECT_TRUE(std::binary_search(mandarin.begin(), mandarin.end(), std::string(voice))) << voice;
    }
    for (const char* voice : {"zf_009", "zm_001", "zf_100"}) {
        EXPECT_FALSE(std::binary_search(mandarin.begin(), mandarin.end(), std::string(voice))) << voice;
    }
}

TEST(KokoroAneError, MessagesReadAsWritten) {
    const std::pair<KokoroAneError, const char*> cases[] = {
        {KokoroAneError::voiceNotFound("xx", Variant::french, KokoroAneConstants::frenchVoices()),
         "KokoroAne voice 'xx' is not available for the french variant. Available: ff_siwis"},
        {KokoroAneError::voiceNotFound("xx", Variant::english, {}),
         "KokoroAne voice 'xx' is not available for the english variant. Available: "},
        {KokoroAneError::voiceNotFound("a", Variant::spanish, KokoroAneConstants::spanishVoices()),
         "KokoroAne voice 'a' is not available for the spanish variant. Available: ef_dora, em_alex, em_santa"},
        {KokoroAneError::phonemeSequenceTooLong(600), "KokoroAne phoneme sequence has 600 characters (max 510)."},
        {KokoroAneError::acousticFramesExceedCap(2345, 2000),
         "KokoroAne PostAlbert produced T_a=2345 frames > MAX_FRAMES=2000. Chunk the input."},
        {KokoroAneError::vocabMissing("/m/vocab.json"), "KokoroAne vocab.json not found at /m/vocab.json."},
        {KokoroAneError::vocabParseFailed("/m/vocab.json", "expected top-level JSON object"),
         "KokoroAne vocab.json at /m/vocab.json is malformed: expected top-level JSON object"},
        {KokoroAneError::modelNotLoaded("voice pack (repo not initialized)"),
         "KokoroAne model 'voice pack (repo not initialized)' not loaded. Call initialize() first."},
        {KokoroAneError::unexpectedOutputShape("noise", "[1, 2]", "[1, 3]"),
         "KokoroAne stage 'noise' returned unexpected shape (expected [1, 2], got [1, 3])."},
        {KokoroAneError::predictionFailed("tail", std::runtime_error("boom")), "KokoroAne stage 'tail' failed: boom"},
    };
    for (const auto& [error, text] : cases) EXPECT_STREQ(error.what(), text);
    EXPECT_TRUE(std::string(KokoroAneError::nonFiniteModelOutput("vocoder", "audio").what())
                    .starts_with("KokoroAne stage 'vocoder' returned non-finite values in 'audio'. "));
}

TEST(KokoroAneStage, NamesBundlesAndSumsTimes) {
    const char* raw[] = {"albert", "postAlbert", "alignment", "prosody", "noise", "vocoder", "tail"};
    for (std::size_t i = 0; i < KokoroAneStage::allCases.size(); ++i) {
        EXPECT_EQ(KokoroAneStage(KokoroAneStage::allCases[i]).rawValue(), raw[i]);
    }
    EXPECT_EQ(KokoroAneStage(KokoroAneStage::prosody).bundleName(), "KokoroProsody_v2.mlmodelc");
    EXPECT_FALSE(KokoroAneStage::fromRawValue("PostAlbert"));
    EXPECT_EQ(KokoroAneStage::fromRawValue("postAlbert"), KokoroAneStage(KokoroAneStage::postAlbert));
    EXPECT_EQ((KokoroAneStageTimings{1, 1, 1, 1, 1, 1, 1}).totalMs(), 7.0);
    EXPECT_EQ(KokoroAneStageTimings{}.totalMs(), 0.0);
}

TEST(KokoroAneSynthesisResult, ConcatenatesInOrder) {
    const auto empty = KokoroAneSynthesisResult::concatenating({});
    EXPECT_TRUE(empty.samples.empty());
    EXPECT_EQ(empty.sampleRate, 24000);
    EXPECT_EQ(empty.timings, KokoroAneStageTimings{});
    EXPECT_FALSE(empty.normalizedText);

    KokoroAneSynthesisResult first, second;
    first.samples.assign(10, 0.5f);
    first.sampleRate = 22050;
    first.encoderTokens = 4;
    first.acousticFrames = 7;
    first.inputIds = {0, 5, 0};
    first.predictedDurations = {1, 2, 4};
    first.timings.albert = 1.5;
    first.normalizedText = "a";
    first.phonemes = "x";
    second.samples.assign(20, -0.5f);
    second.encoderTokens = 3;
    second.acousticFrames = 2;
    second.inputIds = {0, 9};
    second.predictedDurations = {2};
    second.timings.albert = 2.5;
    second.timings.tail = 1;
    const auto joined = KokoroAneSynthesisResult::concatenating({first, second});
    ASSERT_EQ(joined.samples.size(), 30u);
    EXPECT_EQ(joined.samples[9], 0.5f);
    EXPECT_EQ(joined.samples[10], -0.5f);
    EXPECT_EQ(joined.sampleRate, 22050);
    EXPECT_EQ(joined.encoderTokens, 7);
    EXPECT_EQ(joined.acousticFrames, 9);
    EXPECT_EQ(joined.inputIds, (std::vector<std::int32_t>{0, 5, 0, 0, 9}));
    EXPECT_EQ(joined.predictedDurations, (std::vector<std::int32_t>{1, 2, 4, 2}));
    EXPECT_EQ(joined.timings.albert, 4.0);
    EXPECT_EQ(joined.timings.tail, 1.0);
    EXPECT_FALSE(joined.normalizedText);
    EXPECT_EQ(joined.phonemes, "");
    KokoroAneSynthesisResult long_;
    long_.samples.assign(36000, 0.0f);
    EXPECT_EQ(long_.durationSeconds(), 1.5);
}

TEST(KokoroAneArrays, OwnAlignedZeroedBlocksWithSpareBytes) {
    const MultiArray half = KokoroAneArrays::makeArray({2, 3}, MultiArrayDataType::Float16);
    EXPECT_EQ(half.strides(), (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(half.dataPointer()) % 64, 0u);
    EXPECT_EQ(KokoroAneArrays::ownedBytes({2, 3}, MultiArrayDataType::Float16), 12u + 16384u);
    const auto* bytes = static_cast<const unsigned char*>(half.dataPointer());
    EXPECT_TRUE(std::all_of(bytes, bytes + 12 + 16384, [](unsigned char b) { return b == 0; }));
    const MultiArray small = KokoroAneArrays::makeArray({4}, MultiArrayDataType::Int8);
    EXPECT_EQ(small.dataType(), MultiArrayDataType::Int8);
    EXPECT_EQ(small.count(), 4);

    EXPECT_EQ(KokoroAneArrays::readFloats(KokoroAneArrays::float16Array({1, 3}, std::vector<float>{1, 2, 3})),
              (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(KokoroAneArrays::readFloats(KokoroAneArrays::float16Array({2}, std::vector<float>{0.5f, -2})),
              (std::vector<float>{0.5f, -2.0f}));
    EXPECT_TRUE(KokoroAneArrays::readFloats(MultiArray({0}, MultiArrayDataType::Float32)).empty());
    EXPECT_EQ(KokoroAneArrays::readFloats(KokoroAneArrays::int32Array({3}, {7, -1, 2})), (std::vector<float>{7, -1, 2}));
}

TEST(KokoroAneArrays, CopiesAnyLayoutInLogicalOrder) {
    std::vector<float> storage = {1, 2, 3, 4, 5, 6};
    // Column-major [2, 3]: logical (i, j) at i + 2j.
    const MultiArray columnMajor(storage.data(), {2, 3}, MultiArrayDataType::Float32, {1, 2});
    EXPECT_FALSE(KokoroAneArrays::isContiguous(columnMajor));
    EXPECT_EQ(KokoroAneArrays::readFloats(columnMajor), (std::vector<float>{1, 3, 5, 2, 4, 6}));
    for (const MultiArray& copy : {KokoroAneArrays::float32Array({2, 3}, columnMajor),
                                   KokoroAneArrays::float16Array({2, 3}, columnMajor)}) {
        EXPECT_TRUE(KokoroAneArrays::isContiguous(copy));
        EXPECT_EQ(KokoroAneArrays::readFloats(copy), (std::vector<float>{1, 3, 5, 2, 4, 6}));
    }
    const MultiArray row(storage.data(), {1, 6}, MultiArrayDataType::Float32, {999, 1});
    EXPECT_TRUE(KokoroAneArrays::isContiguous(row));  // a size-1 dimension's stride does not count
    const MultiArray halves = KokoroAneArrays::float16Array({1, 6}, row);
    EXPECT_EQ(KokoroAneArrays::readFloats(KokoroAneArrays::float32Array({6}, halves)), storage);
    EXPECT_NE(KokoroAneArrays::float32Array({1, 6}, row).dataPointer(), row.dataPointer());
}

}  // namespace
}  // namespace kestrune::tts
