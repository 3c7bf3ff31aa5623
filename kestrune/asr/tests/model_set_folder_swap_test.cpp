// A recognizer's model folder replaced while it loads, as an update moves another set into place:
// once the first model's program has been read, the folder's name passes to another set whose
// first model and vocabulary are marked. Each model is read through a handle of its own and the vocabulary by
// path, so the load must give the models and the words of one set, or fail naming the folder.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "kestrune/asr/canary/canary_models.hpp"
#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/paraformer/paraformer_models.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/asr/sense_voice/sense_voice_models.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"
#include "kestrune/asr/tests/marked_model_set.hpp"
#include "kestrune/asr/tests/paraformer_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "kestrune/asr/tests/tiny_model.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/band_models.hpp"
#include "test_support/files/on_first_read.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;

using testing::nextSetMark;
using testing::setMarkOf;

// What a load took: the mark of its first model (empty when unmarked) and one piece of its vocabulary.
struct Taken {
    std::string firstModelMark;
    std::string piece;
};

struct SwapCase {
    const char* family;
    std::function<void(const fs::path&)> write;
    const char* firstModel;
    std::function<Taken(const fs::path&)> load;
    const char* refusalPrefix;
    const char* markedModel = nullptr;  // the first model when null
    const char* vocabularyFile = "vocab.json";
};

void PrintTo(const SwapCase& row, std::ostream* out) { *out << row.family; }

class ModelSetFolderSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(ModelSetFolderSwap, GivesTheModelsAndTheVocabularyOfOneSet) {
    const auto& row = GetParam();
    const platform::TemporaryFolder temp("kestrune-folder-swap-");
    const fs::path live = temp.path() / "live", next = temp.path() / "next";
    row.write(live);
    row.write(next);
    testing::markNextSet(next, row.markedModel ? row.markedModel : row.firstModel, row.vocabularyFile);
    // Each attempt swaps the two sets back; one load that mixes them is enough to fail.
    testing::loadWhileReplaced(
        live / row.firstModel / "model.mil", next, live, [&] { return row.load(live); },
        [&](const Taken& taken) {
            EXPECT_EQ(taken.firstModelMark == nextSetMark, taken.piece.starts_with(nextSetMark))
                << row.family << ": one set's models with the other's vocabulary (" << taken.piece << ")";
        },
        [&](const std::string& what) {
            EXPECT_EQ(what, row.refusalPrefix + live.string() + " was replaced while its models loaded") << row.family;
        });
}

INSTANTIATE_TEST_SUITE_P(
    Families, ModelSetFolderSwap,
    ::testing::Values(
        SwapCase{"Paraformer", [](const fs::path& folder) { testing::writeParaformerModels(folder); },
                 "ParaformerPreprocessor.mlmodelc",
                 [](const fs::path& folder) {
                     const auto models = ParaformerModels::load(folder, ParaformerPrecision::int8);
                     return Taken{setMarkOf(*models.preprocessor), models.vocabulary.at(6)};
                 },
                 "ASR processing failed: "},
        SwapCase{"SenseVoice", [](const fs::path& folder) { testing::writeSenseVoiceModels(folder); },
                 "SenseVoicePreprocessor.mlmodelc",
                 [](const fs::path& folder) {
                     const auto models = SenseVoiceModels::load(folder, SenseVoiceEncoderPrecision::int8);
                     return Taken{setMarkOf(*models.preprocessor), models.vocabulary.at(6)};
                 },
                 "ASR processing failed: "},
        SwapCase{"Canary", [](const fs::path& folder) { testing::writeCanaryModels(folder); }, "Preprocessor.mlmodelc",
                 [](const fs::path& folder) {
                     const auto models = CanaryModels::load(folder, CanaryPrecision::int8);
                     return Taken{setMarkOf(*models.preprocessor), models.tokenizer->piece(14).value_or("")};
                 },
                 "ASR processing failed: "},
        SwapCase{"Cohere", [](const fs::path& folder) { testing::writeCohereModels(folder); }, "cohere_encoder.mlmodelc",
                 [](const fs::path& folder) {
                     const auto models = CoherePipeline::loadModels(folder, folder, folder,
                                                                    CoherePipeline::DecoderVariant::v2,
                                                                    platform::ml::ComputeUnits::cpuOnly);
                     return Taken{setMarkOf(*models.encoder), models.vocabulary.at(14)};
                 },
                 "Model not found: "},
        SwapCase{"ParakeetUnified",
                 [](const fs::path& folder) {
                     test_support::ml::band::writeUnifiedModels(folder, test_support::ml::band::BandRecipe::unified(), "");
                 },
                 "parakeet_unified_encoder_int8.mlmodelc",
                 [](const fs::path& folder) {
                     const auto config = UnifiedConfig::published(7, 7);
                     const auto models = loadUnifiedModels(
                         folder, ModelNames::ParakeetUnified::offlineEncoderFile(UnifiedEncoderPrecision::int8),
                         UnifiedEncoderPrecision::int8, {}, config, config.windowSamples(), AppLogger("Unified"));
                     return Taken{setMarkOf(*models.encoder), models.tokenizer->piece(11).value_or("")};
                 },
                 "ASR processing failed: "},
        // The encoder is read whole before the swap, so it is the set the folder held when the load
        // began; the words come from decoding tones through the loaded vocabulary.
        SwapCase{"EouStreaming",
                 [](const fs::path& folder) {
                     test_support::ml::band::writeEouModels(folder, test_support::ml::band::eouRecipe(),
                                                            kestrune::asr::info(StreamingChunkSize::ms160).preCacheSize, 4);
                 },
                 "streaming_encoder.mlmodelc",
                 [](const fs::path& folder) {
                     const auto metadata =
                         nlohmann::json::parse(platform::readFile(folder / "streaming_encoder.mlmodelc" / "metadata.json"));
                     const std::string began = metadata.at(0).value("userDefinedMetadata", nlohmann::json::object()).value("set", "");
                     StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160);
                     manager.loadModelsFrom(folder);
                     manager.appendSamples(test_support::ml::band::speak(test_support::ml::band::eouRecipe(), {{0, 2}, {1, 1}}));
                     return Taken{began, manager.finish()};
                 },
                 "ASR processing failed: "},
        // The vocabulary is read first and the encoder next: the swap lands before the decoder.
        SwapCase{"TransducerLocal",
                 [](const fs::path& folder) {
                     for (const char* name : {"Preprocessor", "Encoder", "Decoder", "JointDecision"}) {
                         const auto built = testing::buildTinyModel(folder / "built");
                         fs::rename(built, folder / (std::string(name) + ".mlmodelc"));
                     }
                     fs::remove_all(folder / "built");
                     nlohmann::json pieces = nlohmann::json::array();
                     for (int id = 0; id < 1024; ++id) pieces.push_back("t" + std::to_string(id));
                     platform::writeFileAtomically(folder / "parakeet_vocab.json", pieces.dump());
                 },
                 "Encoder.mlmodelc",
                 [](const fs::path& folder) {
                     const auto models = AsrModels::loadLocal(folder, AsrModelVersion::v2, std::nullopt,
                                                              ParakeetEncoderPrecision::int8);
                     return Taken{setMarkOf(*models.decoder), models.vocabulary.at(7)};
                 },
                 "Failed to load ASR models: ", "Decoder.mlmodelc", "parakeet_vocab.json"}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.family); });

}  // namespace
}  // namespace kestrune::asr
