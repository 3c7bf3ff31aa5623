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
#include "kestrune/asr/parakeet/unified/unified_model_loading.hpp"
#include "kestrune/asr/sense_voice/sense_voice_models.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"
#include "kestrune/asr/tests/marked_model_set.hpp"
#include "kestrune/asr/tests/paraformer_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "kestrune/shared/model_names.hpp"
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
};

void PrintTo(const SwapCase& row, std::ostream* out) { *out << row.family; }

class ModelSetFolderSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(ModelSetFolderSwap, GivesTheModelsAndTheVocabularyOfOneSet) {
    const auto& row = GetParam();
    const platform::TemporaryFolder temp("kestrune-folder-swap-");
    const fs::path live = temp.path() / "live", next = temp.path() / "next";
    row.write(live);
    row.write(next);
    testing::markNextSet(next, row.firstModel);
    // Each attempt swaps the two sets back; one load that mixes them is enough to fail.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::optional<Taken> taken;
        std::string what;
        {
            const test_support::files::OnFirstRead update(live / row.firstModel / "model.mil",
                                                          [&] { test_support::files::exchangeFolders(next, live); });
            testing::runAtLowestPriority([&] {
                try {
                    taken = row.load(live);
                } catch (const std::exception& error) {
                    what = error.what();
                }
            });
        }
        if (taken) {
            EXPECT_EQ(taken->firstModelMark == nextSetMark, taken->piece.starts_with(nextSetMark))
                << row.family << ": one set's models with the other's vocabulary (" << taken->piece << ")";
        } else if (what.find("leaves the model folder") == std::string::npos) {
            // (A model whose folder moved as its weights were opened is refused by the model reader.)
            EXPECT_EQ(what, row.refusalPrefix + live.string() + " was replaced while its models loaded") << row.family;
        }
    }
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
                 "ASR processing failed: "}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.family); });

}  // namespace
}  // namespace kestrune::asr
