// Transducer model folders whose encoder (or decoder) gives its output without the frame axis the
// recognizer steps through: the Unified offline and streaming, English Nemotron and end-of-utterance
// recognizers refuse it with their error instead of indexing past the output's shape (this program
// also runs under the sanitizers).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "kestrune/asr/tests/band_recognizer_inputs.hpp"
#include "kestrune/asr/tests/nemotron_band_folder.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/model_folder_cases.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
namespace band = test_support::ml::band;
using namespace test_support::ml;

// "<output>" [1, mel frames]: the mean over the mel bins, so no hidden axis.
void addFlatFrames(FunctionBuilder& f, const std::string& mel, const std::string& output) {
    f.op("reduce_mean", {{"x", var(mel)}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {1, -1}},
         output);
}

void writeFlatUnifiedEncoder(const fs::path& folder, const std::string& name) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("mel", {"fp32", {1, band::melBins, -1}}, {{1, 1}, {band::melBins, band::melBins}, {1, -1}});
    f.input("mel_length", {"int32", {1}});
    addFlatFrames(f, "mel", "encoder");
    f.op("mul", {{"x", var("mel_length")}, {"y", i32(1)}}, {"int32", {1}}, "encoder_length");
    f.output("encoder").output("encoder_length");
    builder.write(folder);
}

// The Unified band models of `suffix` with `encoder` in place of their encoder; their recipe.
band::BandRecipe writeFlatUnifiedModels(const fs::path& folder, const std::string& suffix, const std::string& encoder) {
    auto recipe = band::BandRecipe::unified();
    band::writeUnifiedModels(folder, recipe, suffix);
    writeFlatUnifiedEncoder(folder, encoder);
    return recipe;
}

void writeFlatEouEncoder(const fs::path& folder, std::int64_t preCacheSize) {
    ModelBuilder builder("streaming_encoder");
    auto& f = builder.function("main");
    f.input("audio_signal", {"fp32", {1, band::melBins, -1}}, {{1, 1}, {band::melBins, band::melBins}, {1, -1}});
    f.input("audio_length", {"int32", {1}});
    f.input("pre_cache", {"fp32", {1, band::melBins, preCacheSize}});
    f.input("cache_last_channel", {"fp32", {17, 1, 70, 512}});
    f.input("cache_last_time", {"fp32", {17, 1, 512, 8}});
    f.input("cache_last_channel_len", {"int32", {1}});
    addFlatFrames(f, "audio_signal", "encoded_output");
    band::addCounter(f, "pre_cache", "new_pre_cache", {"fp32", {1, band::melBins, preCacheSize}});
    band::addCounter(f, "cache_last_channel", "new_cache_last_channel", {"fp32", {17, 1, 70, 512}});
    band::addCounter(f, "cache_last_time", "new_cache_last_time", {"fp32", {17, 1, 512, 8}});
    band::addCounter(f, "cache_last_channel_len", "new_cache_last_channel_len", {"int32", {1}});
    f.output("encoded_output").output("new_pre_cache").output("new_cache_last_channel").output("new_cache_last_time")
        .output("new_cache_last_channel_len");
    builder.write(folder);
}

void writeFlatNemotronEncoder(const fs::path& folder, const band::NemotronGeometry& geometry) {
    ModelBuilder builder("encoder_int8");
    auto& f = builder.function("main");
    f.input("mel", {"fp32", {1, band::melBins, -1}}, {{1, 1}, {band::melBins, band::melBins}, {1, -1}});
    f.input("mel_length", {"int32", {1}});
    f.input("cache_channel", {"fp32", geometry.cacheChannelShape});
    f.input("cache_time", {"fp32", geometry.cacheTimeShape});
    f.input("cache_len", {"int32", {1}});
    addFlatFrames(f, "mel", "encoded");
    band::addCounter(f, "cache_channel", "cache_channel_out", {"fp32", geometry.cacheChannelShape});
    band::addCounter(f, "cache_time", "cache_time_out", {"fp32", geometry.cacheTimeShape});
    band::addCounter(f, "cache_len", "cache_len_out", {"int32", {1}});
    f.output("encoded").output("cache_channel_out").output("cache_time_out").output("cache_len_out");
    builder.write(folder / "encoder");
}

// The Nemotron decoder with "decoder_out" [1, bands] instead of [1, bands, 1].
void writeFlatNemotronDecoder(const fs::path& folder, const band::BandRecipe& recipe) {
    ModelBuilder builder("decoder");
    auto& f = builder.function("main");
    f.input("token", {"int32", {1, 1}});
    f.input("token_length", {"int32", {1}});
    f.input("h_in", {"fp32", recipe.stateShape});
    f.input("c_in", {"fp32", recipe.stateShape});
    band::addBandDecoderOutput(f, recipe, "token");
    f.op("reshape", {{"x", var("decoder")}, {"shape", i32s({1, recipe.bands()})}}, {"fp32", {1, recipe.bands()}},
         "decoder_out");
    f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "h_out");
    f.op("mul", {{"x", var("c_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "c_out");
    f.output("decoder_out").output("h_out").output("c_out");
    builder.write(folder);
}

struct FlatOutputCase {
    const char* name;
    // Writes the folder and runs the recognizer over speech from it.
    std::function<void(const fs::path& folder)> run;
    const char* error;
};

class FlatModelOutputs : public kestrune::testing::ModelFolderTest<FlatOutputCase> {};

TEST_P(FlatModelOutputs, AreRefusedByTheRecognizer) {
    const auto& c = GetParam();
    EXPECT_EQ(kestrune::testing::errorOf([&] { c.run(temp.path() / "models"); }), std::string("ASR processing failed: ") + c.error)
        << c.name;
}

using testing::transcribeWithNemotron;
const auto& nemotronGeometry = testing::bandNemotronGeometry;

INSTANTIATE_TEST_SUITE_P(
    Recognizers, FlatModelOutputs,
    ::testing::Values(
        FlatOutputCase{"Unified offline",
                       [](const fs::path& folder) {
                           const auto recipe = writeFlatUnifiedModels(folder, "", "parakeet_unified_encoder_int8");
                           UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13),
                                                     UnifiedEncoderPrecision::int8);
                           manager.loadModelsFrom(folder);
                           manager.transcribe(band::speak(recipe, testing::bandScript));
                       },
                       "Unified encoder output of shape [1, 1501] is not [1, hidden, frames]"},
        FlatOutputCase{"Unified streaming",
                       [](const fs::path& folder) {
                           const auto recipe =
                               writeFlatUnifiedModels(folder, "70_7_1", "parakeet_unified_encoder_streaming_70_7_1_int8");
                           StreamingUnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(7, 1),
                                                              UnifiedEncoderPrecision::int8);
                           manager.loadModelsFrom(folder);
                           manager.appendSamples(band::speak(recipe, testing::bandScript));
                           manager.finish();
                       },
                       "Unified encoder output of shape [1, 625] is not [1, hidden, frames]"},
        FlatOutputCase{"English Nemotron encoder",
                       [](const fs::path& folder) {
                           transcribeWithNemotron(folder, [&] { writeFlatNemotronEncoder(folder, nemotronGeometry); });
                       },
                       "Nemotron encoder output of shape [1, 233] is not [1, hidden, frames]"},
        FlatOutputCase{"English Nemotron decoder",
                       [](const fs::path& folder) {
                           transcribeWithNemotron(folder,
                                                  [&] { writeFlatNemotronDecoder(folder, band::nemotronRecipe()); });
                       },
                       "Nemotron decoder_out of shape [1, 7] is not [1, hidden, frames]"},
        FlatOutputCase{"end of utterance",
                       [](const fs::path& folder) {
                           const auto recipe = band::eouRecipe();
                           const auto& geometry = kestrune::asr::info(StreamingChunkSize::ms160);
                           band::writeEouModels(folder, recipe, geometry.preCacheSize, 4);
                           writeFlatEouEncoder(folder, geometry.preCacheSize);
                           StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160);
                           manager.loadModelsFrom(folder);
                           manager.appendSamples(band::speak(recipe, {{0, 2}, {1, 4}}));
                           manager.finish();
                       },
                       "EOU encoder output of shape [1, 17] is not [1, hidden, frames]"}),
    kestrune::testing::CaseName{});

}  // namespace
}  // namespace kestrune::asr
