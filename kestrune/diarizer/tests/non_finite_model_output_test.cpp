// Diarization models whose weights went bad: one output holds NaN or an infinity. Every diarizer
// refuses the run with the error of a failed prediction, naming the model and the output, instead
// of reporting no speech or speakers made of noise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "kestrune/diarizer/core/diarizer_manager.hpp"
#include "kestrune/diarizer/ls-eend/lseend_diarizer.hpp"
#include "kestrune/diarizer/nemotron3/nemotron3_diarizer.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"
#include "kestrune/diarizer/sortformer/offline/offline_sortformer_diarizer.hpp"
#include "kestrune/diarizer/sortformer/sortformer_diarizer.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/diarizer/tests/voice_lseend_model.hpp"
#include "kestrune/diarizer/tests/voice_nemotron3_model.hpp"
#include "kestrune/diarizer/tests/voice_online_embedding_model.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/model_folder_cases.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using namespace diarizer::testing;
using platform::ml::ComputeUnits;
using test_support::ml::scaleOutput;

const double nan = std::nan(""), inf = HUGE_VAL;

// Two speakers, each long enough for every diarizer to see speech.
std::vector<float> twoSpeakers() { return sortformerVoiceScript(12, {{0, 0, 6}, {1, 6, 12}}); }

struct BrokenOutputCase {
    const char* name;
    std::function<void(const fs::path& folder)> run;
    const char* model;
    const char* output;
};

void PrintTo(const BrokenOutputCase& c, std::ostream* os) { *os << c.name; }

class NonFiniteModelOutputs : public kestrune::testing::ModelFolderTest<BrokenOutputCase> {};

TEST_P(NonFiniteModelOutputs, AreRefusedNamingTheModelAndTheOutput) {
    const auto& c = GetParam();
    const std::string error = kestrune::testing::errorOf([&] { c.run(temp.path()); });
    EXPECT_NE(error.find(std::string("Prediction failed for model '") + c.model + "': non-finite values in '" +
                         c.output + "'"),
              std::string::npos)
        << c.name << ": " << error;
}

INSTANTIATE_TEST_SUITE_P(
    Diarizers, NonFiniteModelOutputs,
    ::testing::Values(
        BrokenOutputCase{"offline segmentation",
                         [](const fs::path& folder) {
                             auto models = voiceDiarizerModels(folder);
                             scaleOutput(folder / "Segmentation.mlmodelc", "segments", nan);
                             models.segmentationModel = platform::ml::Model::load(folder / "Segmentation.mlmodelc");
                             diarizer::OfflineDiarizerManager manager;
                             manager.initialize(models);
                             manager.process(voiceScript(10, {{0, 1, 4}, {1, 5, 9}}));
                         },
                         "Segmentation", "segments"},
        BrokenOutputCase{"streaming Sortformer",
                         [](const fs::path& folder) {
                             const auto model = writeSortformerVoiceModel(folder);
                             scaleOutput(model, "speaker_preds_out", inf);
                             SortformerDiarizer diarizer;
                             diarizer.initialize(SortformerModels(SortformerConfig::defaultConfig(),
                                                                  platform::ml::Model::load(model), 0.5));
                             diarizer.processComplete(twoSpeakers(), std::nullopt, std::nullopt, true, {});
                         },
                         "Sortformer", "speaker_preds_out"},
        BrokenOutputCase{"offline Sortformer",
                         [](const fs::path& folder) {
                             const auto model = writeOfflineSortformerVoiceModel(folder);
                             scaleOutput(model, "speaker_preds", nan);
                             OfflineSortformerDiarizer diarizer;
                             diarizer.initialize(model, ComputeUnits::cpuOnly);
                             diarizer.processComplete(twoSpeakers(), 16000.0);
                         },
                         "SortformerOffline", "speaker_preds"},
        BrokenOutputCase{"LS-EEND",
                         [](const fs::path& folder) {
                             const auto model = writeLSEENDVoiceModel(folder);
                             scaleOutput(model, "probs", -inf);
                             LSEENDDiarizer diarizer(std::make_shared<LSEENDModel>(model, ComputeUnits::cpuOnly));
                             diarizer.processComplete(twoSpeakers(), std::nullopt, std::nullopt, true, {});
                         },
                         "LSEEND", "probs"},
        BrokenOutputCase{"Nemotron 3",
                         [](const fs::path& folder) {
                             const auto& config = Nemotron3Config::fast;
                             writeNemotron3VoiceModel(folder, config);
                             scaleOutput(folder / config.modelFileName, "speaker_preds", nan);
                             Nemotron3Diarizer diarizer(config, Nemotron3Models::load(config, folder, ComputeUnits::cpuOnly));
                             diarizer.processComplete(twoSpeakers());
                         },
                         "Nemotron3Diarizer_fast", "speaker_preds"},
        BrokenOutputCase{"online segmentation",
                         [](const fs::path& folder) {
                             voiceOnlineSegmentationModel(folder);
                             scaleOutput(folder / "OnlineSegmentation.mlmodelc", "segments", inf);
                             diarizer::DiarizerManager manager;
                             manager.initialize({platform::ml::Model::load(folder / "OnlineSegmentation.mlmodelc"),
                                                 voiceOnlineEmbeddingModel(folder), 1.5});
                             manager.performCompleteDiarization(voiceScript(10, {{0, 1, 4}, {1, 5, 9}}));
                         },
                         "OnlineSegmentation", "segments"}),
    kestrune::testing::CaseName{});

}  // namespace
}  // namespace kestrune
