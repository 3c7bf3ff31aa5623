#include "kestrune/tts/style_tts2/assets/style_tts2_model_store.hpp"

#include <gtest/gtest.h>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "kestrune/tts/tests/style_tts2_failure.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;

// A model that passes its input through, as <folder>/<file>.
void writeModel(const fs::path& folder, const std::string& file) {
    test_support::ml::writePassThroughModel(folder, file.substr(0, file.size() - std::string(".mlmodelc").size()));
}

using testing::styleTTS2Failure;

using testing::styleTTS2NotInitialized;

class StyleTTS2ModelStoreTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        fs::create_directories(repository());
        for (const auto& name : ModelNames::StyleTTS2::requiredModels()) writeModel(repository(), name);
        for (const auto& name : ModelNames::StyleTTS2::bucketModels(64)) writeModel(repository(), name);
        const fs::path served = temp.path() / "served";
        fs::create_directories(served);
        for (const int bucket : {128, 256})
            for (const auto& name : ModelNames::StyleTTS2::bucketModels(bucket)) writeModel(served, name);
        test_support::addFolder(hub, "Ambrevo/StyleTTS-2-coreml", served, "iteration_3/compiled/");
    }
    fs::path root() const { return temp.path() / "root"; }
    fs::path repository() const { return root() / "styletts2"; }
};

TEST_F(StyleTTS2ModelStoreTest, LoadsDefaultsAndFetchesBucketsOnFirstNeed) {
    StyleTTS2ModelStore store(root(), ComputeUnits::all);
    EXPECT_EQ(styleTTS2Failure([&] { store.textEncoder(); }), styleTTS2NotInitialized);
    EXPECT_EQ(styleTTS2Failure([&] { store.bert(100); }), styleTTS2NotInitialized);
    EXPECT_EQ(styleTTS2Failure([&] { store.repoDir(); }), styleTTS2NotInitialized);

    store.loadIfNeeded();
    EXPECT_EQ(store.repoDir(), repository());
    EXPECT_EQ(store.bert(57), store.bert());
    EXPECT_EQ(store.bert(58)->folder().filename(), "bert_fp16_t64.mlmodelc");
    EXPECT_EQ(store.bert(64), store.bert(58));
    EXPECT_TRUE(hub.requests().empty());

    EXPECT_EQ(store.sampler(65)->folder().filename(), "fused_diffusion_sampler_fp16_t128.mlmodelc");
    EXPECT_EQ(store.bert(256)->folder().filename(), "bert_fp16_t256.mlmodelc");
    const auto requests = hub.requests().size();
    EXPECT_GT(requests, 0u);
    store.bert(200);
    EXPECT_EQ(hub.requests().size(), requests);  // kept: no second check
    EXPECT_EQ(styleTTS2Failure([&] { store.bert(257); }), "No StyleTTS2 token-axis bucket fits 257 tokens (max bucket = 256).");
    EXPECT_EQ(StyleTTS2ModelStore::resolveBucket(57), 64);
    EXPECT_EQ(StyleTTS2ModelStore::resolveBucket(129), 256);

    store.unload();
    EXPECT_EQ(styleTTS2Failure([&] { store.sampler(30); }), styleTTS2NotInitialized);
    EXPECT_EQ(store.sampler(100)->folder().filename(), "fused_diffusion_sampler_fp16_t128.mlmodelc");
}

TEST_F(StyleTTS2ModelStoreTest, ComputeUnitsArePerStageUnlessCpuOnly) {
    StyleTTS2ModelStore gpu(root(), ComputeUnits::cpuAndGPU);
    gpu.loadIfNeeded();
    EXPECT_EQ(gpu.decoderPre()->configuration().computeUnits, ComputeUnits::cpuAndNeuralEngine);
    EXPECT_EQ(gpu.textEncoder()->configuration().computeUnits, ComputeUnits::cpuOnly);
    EXPECT_EQ(gpu.refEncoder()->configuration().computeUnits, ComputeUnits::cpuAndGPU);
    EXPECT_EQ(gpu.fusedDiffusionSampler()->configuration().computeUnits, ComputeUnits::all);
    EXPECT_EQ(gpu.bert(64)->configuration().computeUnits, ComputeUnits::all);

    StyleTTS2ModelStore cpu(root(), ComputeUnits::cpuOnly);
    cpu.loadIfNeeded();
    for (const auto& model : {cpu.textEncoder(), cpu.bert(), cpu.refEncoder(), cpu.fusedDiffusionSampler(),
                              cpu.durationPredictor(), cpu.fusedF0nHarSource(), cpu.decoderPre(), cpu.decoderUpsample(),
                              cpu.sampler(64)})
        EXPECT_EQ(model->configuration().computeUnits, ComputeUnits::cpuOnly) << model->name();
}

TEST_F(StyleTTS2ModelStoreTest, ABrokenBundleKeepsTheStagesBeforeIt) {
    fs::remove_all(repository() / "duration_predictor_fp16.mlmodelc");
    fs::create_directories(repository() / "duration_predictor_fp16.mlmodelc");
    StyleTTS2ModelStore store(root(), ComputeUnits::all);
    const std::string text = styleTTS2Failure([&] { store.loadIfNeeded(); });
    EXPECT_TRUE(text.starts_with("StyleTTS2 model appears corrupted: duration_predictor_fp16.mlmodelc (")) << text;
    store.loadIfNeeded();  // the text encoder stands for a loaded store
    EXPECT_NE(store.fusedDiffusionSampler(), nullptr);
    EXPECT_EQ(styleTTS2Failure([&] { store.decoderPre(); }), styleTTS2NotInitialized);
}

}  // namespace
}  // namespace kestrune::tts
