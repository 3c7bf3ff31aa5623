#include <gtest/gtest.h>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::asr {
namespace {

using V = AsrModelVersion;
using P = ParakeetEncoderPrecision;

TEST(AsrModelVersionTest, VersionConstants) {
    struct Case {
        V version;
        std::int64_t blank, layers, hidden;
        bool v3Family, fused;
        const char* folder;
    };
    for (const auto& c : {Case{V::v2, 1024, 2, 1024, false, false, "parakeet-tdt-0.6b-v2"},
                          Case{V::v3, 8192, 2, 1024, true, false, "parakeet-tdt-0.6b-v3"},
                          Case{V::redux, 8192, 2, 1024, true, false, "parakeet-redux"},
                          Case{V::ultra, 8192, 2, 1024, true, false, "parakeet-ultra"},
                          Case{V::phonon2, 8192, 2, 1024, true, false, "phonon-2"},
                          Case{V::tdtCtc110m, 1024, 1, 512, false, true, "parakeet-tdt-ctc-110m"},
                          Case{V::tdtJa, 3072, 2, 1024, false, false, "parakeet-ja"}}) {
        EXPECT_EQ(blankId(c.version), c.blank) << c.folder;
        EXPECT_EQ(decoderLayers(c.version), c.layers) << c.folder;
        EXPECT_EQ(encoderHiddenSize(c.version), c.hidden) << c.folder;
        EXPECT_EQ(isV3Family(c.version), c.v3Family) << c.folder;
        EXPECT_EQ(hasFusedEncoder(c.version), c.fused) << c.folder;
        EXPECT_EQ(repo(c.version).folderName(), c.folder);
    }
}

TEST(AsrModelVersionTest, FileNamesFollowVersionAndPrecision) {
    const auto v3Int4 = getModelFileNames(V::v3, P::int4);
    EXPECT_EQ(v3Int4.encoder, "EncoderInt4.mlmodelc");
    EXPECT_EQ(v3Int4.joint, "JointDecisionv3.mlmodelc");
    EXPECT_EQ(getModelFileNames(V::v3, P::int8V2).encoder, "Encoder_v2.mlmodelc");
    EXPECT_EQ(getModelFileNames(V::redux, P::int4).encoder, "Encoder.mlmodelc");
    EXPECT_EQ(getModelFileNames(V::v2, P::int4).joint, "JointDecision.mlmodelc");
    const auto ja = getModelFileNames(V::tdtJa, P::int8);
    EXPECT_EQ(ja.decoder, "Decoderv2.mlmodelc");
    EXPECT_EQ(ja.joint, "Jointerv2.mlmodelc");
    EXPECT_EQ(ja.vocabulary, "vocab.json");
    EXPECT_EQ(getModelFileNames(V::ultra, P::int8).vocabulary, "parakeet_vocab.json");
}

TEST(AsrModelVersionTest, RequiredSetsNeverHoldTheVocabulary) {
    EXPECT_EQ(getRequiredModels(V::tdtCtc110m, P::int8),
              (ModelNames::NameSet{"Preprocessor.mlmodelc", "Decoder.mlmodelc", "JointDecision.mlmodelc"}));
    EXPECT_EQ(getRequiredModels(V::tdtJa, P::int8),
              (ModelNames::NameSet{"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoderv2.mlmodelc", "Jointerv2.mlmodelc"}));
    EXPECT_EQ(getRequiredModels(V::v3, P::int4),
              (ModelNames::NameSet{"Preprocessor.mlmodelc", "EncoderInt4.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}));
    EXPECT_EQ(getRequiredModels(V::phonon2, P::int4),
              (ModelNames::NameSet{"Preprocessor.mlmodelc", "Encoder.mlmodelc", "Decoder.mlmodelc", "JointDecisionv3.mlmodelc"}));
    EXPECT_EQ(AsrModels::requiredModelNames(), getRequiredModels(V::v2, P::int8));
    for (auto version : {V::v2, V::v3, V::redux, V::ultra, V::phonon2, V::tdtCtc110m, V::tdtJa})
        for (const auto& name : getRequiredModels(version, P::int8)) EXPECT_EQ(name.find("vocab"), std::string::npos);
}

TEST(AsrModelVersionTest, RepoPathIsTheVersionsSiblingFolder) {
    EXPECT_EQ(repoPath("/models/anything", V::tdtJa), std::filesystem::path("/models/parakeet-ja"));
    EXPECT_EQ(repoPath("/models/parakeet-tdt-0.6b-v3/", V::v2), std::filesystem::path("/models/parakeet-tdt-0.6b-v2"));
}

TEST(AsrModelsTest, ConfigurationsAndPlatformCheck) {
    const auto base = AsrModels::defaultConfiguration();
    EXPECT_EQ(base.computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
    EXPECT_TRUE(base.allowLowPrecisionAccumulationOnGPU);
    {
        tarvenic::hub::testing_support::ScopedEnvironment ci("CI", "1");
        const auto optimized = AsrModels::optimizedConfiguration(false);
        EXPECT_EQ(optimized.computeUnits, platform::ml::ComputeUnits::cpuOnly);
        EXPECT_FALSE(optimized.allowLowPrecisionAccumulationOnGPU);
    }
    {
        tarvenic::hub::testing_support::ScopedEnvironment ci("CI", std::nullopt);
        const auto optimized = AsrModels::optimizedConfiguration(true);
        EXPECT_EQ(optimized.computeUnits, platform::ml::ComputeUnits::cpuAndNeuralEngine);
        EXPECT_TRUE(optimized.allowLowPrecisionAccumulationOnGPU);
    }
    EXPECT_TRUE(AsrModels::optimizedPredictionOptions().outputBackings.empty());
    for (auto version : {V::v2, V::v3, V::redux, V::ultra, V::phonon2, V::tdtCtc110m, V::tdtJa})
        EXPECT_NO_THROW(AsrModels::checkPlatformSupport(version));
    EXPECT_EQ(AsrModels::defaultCacheDirectory(V::tdtJa).filename(), "parakeet-ja");
    EXPECT_EQ(AsrModelsError::loadingFailed("x").errorDescription(), "Failed to load ASR models: x");
    EXPECT_STREQ(AsrModelsError::modelNotFound("Decoder.mlmodelc", "/m/v3").what(),
                 "ASR model 'Decoder.mlmodelc' not found at: /m/v3");
    EXPECT_STREQ(AsrModelsError::modelCompilationFailed("bad").what(),
                 "Failed to compile ASR models: bad. Try deleting the models and re-downloading.");
}

}  // namespace
}  // namespace kestrune::asr
