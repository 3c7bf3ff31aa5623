// The English Nemotron streaming model set's "metadata.json" reader (this program also runs
// under the sanitizers).
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kestrune/shared/tests/error_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr {
namespace {

using kestrune::testing::errorOf;

class NemotronStreamingConfigReader : public ::testing::Test {
protected:
    NemotronStreamingConfig readConfig(const std::string& json) {
        const auto file = temp.path() / "metadata.json";
        platform::writeFileAtomically(file, json);
        return NemotronStreamingConfig::read(file);
    }

    platform::TemporaryFolder temp{"kestrune-nemotron-config-"};
};

TEST_F(NemotronStreamingConfigReader, FillsEachKeyOfTheExpectedKind) {
    const auto defaults = readConfig("{}");
    EXPECT_EQ(defaults.chunkMelFrames, 112);
    EXPECT_EQ(defaults.chunkMs, 1120);
    EXPECT_EQ(defaults.totalMelFrames, 121);
    EXPECT_EQ(defaults.cacheChannelShape, (std::vector<std::int64_t>{1, 24, 70, 1024}));
    EXPECT_EQ(defaults.cacheTimeShape, (std::vector<std::int64_t>{1, 24, 1024, 8}));
    EXPECT_EQ(defaults.chunkSamples(), 17920);
    const auto half = readConfig(R"({"chunk_mel_frames": 56})");
    EXPECT_EQ(half.chunkSamples(), 8960);
    EXPECT_EQ(half.totalMelFrames, 121);
    for (const auto& [json, chunkMs] : std::vector<std::pair<std::string, std::int64_t>>{
             {R"({"chunk_ms": 2240.0})", 2240}, {R"({"chunk_ms": 2240.5})", 1120}, {R"({"chunk_ms": "2240"})", 1120},
             {R"({"chunk_ms": null})", 1120},
             // Past what 64 bits hold, wrapped or rounded: no count at all.
             {R"({"chunk_ms": 18446744073709551615})", 1120}, {R"({"chunk_ms": 18446744073709551616})", 1120},
             {R"({"chunk_ms": 9223372036854775808})", 1120}, {R"({"chunk_ms": -0})", 0}})
        EXPECT_EQ(readConfig(json).chunkMs, chunkMs) << json;
    EXPECT_EQ(readConfig(R"({"cache_time_shape": [1, 24, 1024]})").cacheTimeShape,
              (std::vector<std::int64_t>{1, 24, 1024}));
    EXPECT_EQ(readConfig(R"({"cache_time_shape": [1, "24"]})").cacheTimeShape, (std::vector<std::int64_t>{1, 24, 1024, 8}));
    EXPECT_EQ(errorOf([&] { readConfig("[1, 2]"); }), "ASR processing failed: Invalid metadata.json format");
    EXPECT_NE(errorOf([&] { readConfig(R"({"chunk_ms": 1e400})"); }).find("metadata.json: "), std::string::npos);
    const NemotronStreamingConfig builtIn;
    EXPECT_EQ(readConfig(R"({"chunk_mel_frames": 224, "chunk_ms": 2240, "total_mel_frames": 233})"), builtIn);
}

TEST_F(NemotronStreamingConfigReader, RefusesAChunkWhoseSamplesCannotBeCounted) {
    // 160 samples a mel frame: the largest count whose samples fit 64 bits still reads.
    EXPECT_EQ(readConfig(R"({"chunk_mel_frames": 57646075230342348})").chunkSamples(), 9223372036854775680);
    for (const char* json : {R"({"chunk_mel_frames": 57646075230342349})", R"({"chunk_mel_frames": 9223372036854775807})",
                             R"({"chunk_mel_frames": 8.9e18})", R"({"chunk_mel_frames": 0})",
                             R"({"chunk_mel_frames": -1})", R"({"chunk_mel_frames": -100000000000000000})"})
        EXPECT_EQ(errorOf([&] { readConfig(json); }), "ASR processing failed: Invalid metadata.json format") << json;
}

TEST_F(NemotronStreamingConfigReader, RefusesSizesTheArraysCannotBeMadeWith) {
    // A pre-encode cache past the encoder's mel frames would leave the chunk no frame; the probe at
    // load then read an empty encoder output.
    for (const auto& row : std::vector<std::pair<std::string, std::string>>{
             {R"({"total_mel_frames": 5})", R"("pre_encode_cache" 9 is out of range)"},
             {R"({"total_mel_frames": 8, "pre_encode_cache": 9})", R"("pre_encode_cache" 9 is out of range)"},
             {R"({"pre_encode_cache": -1})", R"("pre_encode_cache" -1 is out of range)"},
             {R"({"total_mel_frames": 0, "pre_encode_cache": 0})", R"("total_mel_frames" 0 is out of range)"},
             {R"({"mel_features": 0})", R"("mel_features" 0 is out of range)"},
             {R"({"encoder_dim": -4})", R"("encoder_dim" -4 is out of range)"},
             {R"({"decoder_hidden": 0})", R"("decoder_hidden" 0 is out of range)"},
             {R"({"decoder_layers": 0})", R"("decoder_layers" 0 is out of range)"}})
        EXPECT_EQ(errorOf([&] { readConfig(row.first); }), "ASR processing failed: Invalid metadata.json format: " + row.second)
            << row.first;
    // A cache of every frame is the largest there is.
    EXPECT_EQ(readConfig(R"({"total_mel_frames": 9, "pre_encode_cache": 9})").preEncodeCache, 9);
}

TEST(NemotronMultilingualStreamingConfigReader, RefusesAChunkWhoseSamplesCannotBeCounted) {
    EXPECT_EQ(NemotronMultilingualStreamingConfig::fromJsonText(R"({"chunk_mel_frames": 57646075230342348})")
                  .chunkMelFrames,
              57646075230342348);
    for (const char* json : {R"({"chunk_mel_frames": 57646075230342349})", R"({"chunk_mel_frames": 0})",
                             R"({"chunk_mel_frames": -100000000000000000})"})
        EXPECT_EQ(errorOf([&] { NemotronMultilingualStreamingConfig::fromJsonText(json); }),
                  "ASR processing failed: Invalid multilingual metadata.json format")
            << json;
}

}  // namespace
}  // namespace kestrune::asr
