// Model folders whose weights went bad: one output of one model holds NaN or an infinity. Every
// recognizer family refuses the run with the error of a failed prediction, naming the model and
// the output, instead of returning empty or partial text or blaming something else.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "kestrune/asr/canary/canary_manager.hpp"
#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_keyword_spotter.hpp"
#include "kestrune/asr/parakeet/sliding_window/sliding_window_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"
#include "kestrune/asr/tests/band_recognizer_inputs.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"
#include "kestrune/asr/tests/nemotron_band_folder.hpp"
#include "kestrune/asr/tests/paraformer_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "kestrune/shared/tests/error_text.hpp"
#include "kestrune/shared/tests/model_folder_cases.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/band_models.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/tdt_models.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
namespace band = test_support::ml::band;
namespace tdt = test_support::ml::tdt;
using test_support::ml::scaleOutput;

const double nan = std::nan(""), inf = HUGE_VAL;

struct BrokenOutputCase {
    const char* name;
    // Writes the family's folder, breaks one output with scaleOutput() and runs the recognizer.
    std::function<void(const fs::path& folder)> run;
    const char* model;
    const char* output;
    const char* wrapping = "";  // what a recognizer that wraps its models' errors puts before them
};

void PrintTo(const BrokenOutputCase& c, std::ostream* os) { *os << c.name; }

class NonFiniteModelOutputs : public kestrune::testing::ModelFolderTest<BrokenOutputCase> {};

TEST_P(NonFiniteModelOutputs, AreRefusedNamingTheModelAndTheOutput) {
    const auto& c = GetParam();
    EXPECT_EQ(kestrune::testing::errorOf([&] { c.run(temp.path() / "models"); }),
              std::string(c.wrapping) + "Prediction failed for model '" + c.model + "': non-finite values in '" +
                  c.output + "'")
        << c.name;
}

// The band Nemotron set with `output` of `model` scaled by `factor`.
void transcribeWithNemotron(const fs::path& folder, const char* model, const char* output, double factor) {
    testing::transcribeWithNemotron(folder, [&] { scaleOutput(folder / model, output, factor); });
}

INSTANTIATE_TEST_SUITE_P(
    Recognizers, NonFiniteModelOutputs,
    ::testing::Values(
        BrokenOutputCase{"Unified offline encoder",
                         [](const fs::path& folder) {
                             const auto recipe = band::BandRecipe::unified();
                             band::writeUnifiedModels(folder, recipe, "");
                             scaleOutput(folder / "parakeet_unified_encoder_int8.mlmodelc", "encoder", nan);
                             UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13),
                                                       UnifiedEncoderPrecision::int8);
                             manager.loadModelsFrom(folder);
                             manager.transcribe(band::speak(recipe, testing::bandScript));
                         },
                         "parakeet_unified_encoder_int8", "encoder"},
        BrokenOutputCase{"Unified streaming joint",
                         [](const fs::path& folder) {
                             const auto recipe = band::BandRecipe::unified();
                             band::writeUnifiedModels(folder, recipe, "70_7_1");
                             scaleOutput(folder / "parakeet_unified_joint_decision_single_step.mlmodelc", "token_prob",
                                         inf);
                             StreamingUnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(7, 1),
                                                                UnifiedEncoderPrecision::int8);
                             manager.loadModelsFrom(folder);
                             manager.appendSamples(band::speak(recipe, testing::bandScript));
                             manager.finish();
                         },
                         "parakeet_unified_joint_decision_single_step", "token_prob"},
        BrokenOutputCase{"English Nemotron encoder",
                         [](const fs::path& folder) {
                             transcribeWithNemotron(folder, "encoder/encoder_int8.mlmodelc", "encoded", nan);
                         },
                         "encoder_int8", "encoded"},
        BrokenOutputCase{"English Nemotron decoder",
                         [](const fs::path& folder) {
                             transcribeWithNemotron(folder, "decoder.mlmodelc", "decoder_out", inf);
                         },
                         "decoder", "decoder_out"},
        BrokenOutputCase{"English Nemotron joint",
                         [](const fs::path& folder) {
                             transcribeWithNemotron(folder, "joint.mlmodelc", "logits", -inf);
                         },
                         "joint", "logits"},
        BrokenOutputCase{"end of utterance encoder",
                         [](const fs::path& folder) {
                             const auto recipe = band::eouRecipe();
                             const auto& geometry = kestrune::asr::info(StreamingChunkSize::ms160);
                             band::writeEouModels(folder, recipe, geometry.preCacheSize, 4);
                             scaleOutput(folder / "streaming_encoder.mlmodelc", "encoded_output", nan);
                             StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160);
                             manager.loadModelsFrom(folder);
                             manager.appendSamples(band::speak(recipe, {{0, 2}, {1, 4}}));
                             manager.finish();
                         },
                         "streaming_encoder", "encoded_output"},
        BrokenOutputCase{"Paraformer encoder",
                         [](const fs::path& folder) {
                             testing::writeParaformerModels(folder);
                             scaleOutput(folder / "ParaformerEncoder_int8.mlmodelc", "enc_out", nan);
                             ParaformerManager manager(ParaformerModels::load(folder, ParaformerPrecision::int8));
                             manager.transcribe(testing::paraformerAudio({0.35f, 0.35f, 0.55f, 0.55f}));
                         },
                         "ParaformerEncoder_int8", "enc_out"},
        BrokenOutputCase{"SenseVoice encoder",
                         [](const fs::path& folder) {
                             testing::writeSenseVoiceModels(folder);
                             scaleOutput(folder / "SenseVoiceSmall_int8.mlmodelc", "ctc_logits", inf);
                             SenseVoiceManager manager(SenseVoiceModels::load(folder, SenseVoiceEncoderPrecision::int8));
                             manager.transcribe(testing::paraformerAudio({0.55f, 0.55f}));
                         },
                         "SenseVoiceSmall_int8", "ctc_logits"},
        BrokenOutputCase{"Canary projection",
                         [](const fs::path& folder) {
                             testing::writeCanaryModels(folder);
                             scaleOutput(folder / "Projection.mlmodelc", "logits", nan);
                             CanaryManager manager(CanaryModels::load(folder, CanaryPrecision::int8));
                             manager.transcribe(std::vector<float>(16000, 0.1f));
                         },
                         "Projection", "logits"},
        BrokenOutputCase{"Cohere encoder",
                         [](const fs::path& folder) {
                             testing::writeCohereModels(folder);
                             scaleOutput(folder / "cohere_encoder.mlmodelc", "hidden_states", nan);
                             CoherePipeline pipeline{std::make_shared<CohereMelSpectrogram>(CohereMelSpectrogram::Config{
                                 16000, 400, 160, 128, 0, 8000, 0.97f, 2, 5.9604645e-08f, 1e-5f})};
                             const auto models = CoherePipeline::loadModels(folder, folder, folder,
                                                                            CoherePipeline::DecoderVariant::v2,
                                                                            platform::ml::ComputeUnits::cpuOnly);
                             pipeline.transcribe(std::vector<float>(16000, 0.1f), models, CohereAsrConfig::Language::english, 96,
                                                 1.0f, 0);
                         },
                         "cohere_encoder", "hidden_states"},
        BrokenOutputCase{"CTC keyword spotter",
                         [](const fs::path& folder) {
                             testing::writeCtcModels(folder);
                             scaleOutput(folder / "AudioEncoder.mlmodelc", "ctc_head_raw_output", nan);
                             const CtcKeywordSpotter spotter(CtcModels::loadDirect(folder, CtcModelVariant::ctc110m),
                                                             testing::ctcBlank);
                             CustomVocabularyContext vocabulary;
                             vocabulary.terms.emplace_back("John Smith", std::nullopt, std::nullopt, std::nullopt,
                                                           std::vector<std::int64_t>{1, 2});
                             spotter.spotKeywordsWithLogProbs(testing::bandAudio({{0.2f, 5}, {0.4f, 5}}), vocabulary,
                                                              std::nullopt);
                         },
                         "AudioEncoder", "ctc_head_raw_output"},
        BrokenOutputCase{"Parakeet TDT sliding window",
                         [](const fs::path& folder) {
                             const auto models = tdt::writeToneModels(folder, tdt::ToneModelSet::v2);
                             scaleOutput(models / "Encoder.mlmodelc", "encoder", inf);
                             const auto manager = SlidingWindowAsrManager::make({});
                             manager->loadModels(AsrModels::loadLocal(models, AsrModelVersion::v2, std::nullopt,
                                                                      ParakeetEncoderPrecision::int8));
                             manager->startStreaming(AudioSource::microphone);
                             const auto script = tdt::speak(tdt::ToneModelSet::v2, {"\u2581hel", "lo", "\u2581world"});
                             platform::audio::PcmBuffer buffer({16000, 1}, std::uint32_t(script.samples.size()));
                             std::copy(script.samples.begin(), script.samples.end(), buffer.channel(0));
                             buffer.setFrameLength(std::uint32_t(script.samples.size()));
                             manager->streamAudio(buffer);
                             manager->finish();
                         },
                         "Encoder", "encoder", "Model processing failed: "}),
    kestrune::testing::CaseName{});

}  // namespace
}  // namespace kestrune::asr
