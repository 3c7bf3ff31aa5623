#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"

#include <gtest/gtest.h>

#include "kestrune/asr/tests/tiny_model.hpp"

namespace kestrune::asr {
namespace {

TEST(AsrManagerTest, WithoutModels) {
    const auto recognizer = AsrManager::make(ASRConfig());
    EXPECT_FALSE(recognizer->isAvailable());
    EXPECT_EQ(recognizer->decoderLayerCount(), 2);
    EXPECT_TRUE(recognizer->melChunkContext());
    EXPECT_EQ(recognizer->punctuationTokenIds(), (std::set<int>{7883, 7956, 8020}));
    EXPECT_EQ(recognizer->makeWorkerClone(), nullptr);
    EXPECT_FALSE(recognizer->modelVersion());
    EXPECT_EQ(recognizer->convertTokensToText({1, 2}), "");
}

TEST(AsrManagerTest, ConvertsTokensWithTheInstalledVocabulary) {
    const auto recognizer = AsrManager::make(ASRConfig());
    AsrModels models;
    models.version = AsrModelVersion::v2;
    models.vocabulary = {{1, "\u2581Hel"}, {2, "lo"}, {3, ""}, {4, "\u2581world"}, {5, "."}};
    recognizer->loadModels(models);
    EXPECT_EQ(recognizer->convertTokensToText({1, 2, 3, 99, 4}), "Hello world");
    EXPECT_EQ(recognizer->convertTokensToText({}), "");
    EXPECT_EQ(recognizer->punctuationTokenIds(), (std::set<int>{5}));
    EXPECT_TRUE(recognizer->melChunkContext());
    recognizer->cleanup();
    EXPECT_EQ(recognizer->convertTokensToText({4}), "world");  // the vocabulary survives
    EXPECT_FALSE(recognizer->modelVersion());
}

TEST(AsrManagerTest, TokenFunctionsUseTheRecognizersVocabularyAndSettings) {
    ASRConfig config;
    config.tdtConfig.boundarySearchFrames = 1;  // the run must start current
    const auto recognizer = AsrManager::make(config);
    AsrModels models;
    models.vocabulary = {{1, "\u2581Hel"}, {2, "lo"}};
    recognizer->loadModels(models);
    const auto timings = recognizer->createTokenTimings({1, 2}, {10, 12}, {0.9f, 0.8f}, {});
    ASSERT_EQ(timings.size(), 2u);
    EXPECT_EQ(timings[0].token, " Hel");
    EXPECT_EQ(timings[1].token, "lo");
    EXPECT_FLOAT_EQ(recognizer->calculateConfidence(2, false, {0.9f, 0.7f}), 0.8f);
    EXPECT_EQ(recognizer->removeDuplicateTokenSequence({1, 2, 3, 4}, {9, 3, 4, 5}, {}).removedCount, 0);
    EXPECT_EQ(AsrManager::make(ASRConfig())->removeDuplicateTokenSequence({1, 2, 3, 4}, {9, 3, 4, 5}, {}).removedCount, 3);
}

TEST(AsrManagerTest, AvailabilityFollowsTheInstalledModels) {
    test_support::ml::TempDir folder;
    const auto model = platform::ml::Model::load(testing::buildTinyModel(folder.path()));
    AsrModels models;
    models.preprocessor = model;
    models.decoder = model;
    models.joint = model;
    models.version = AsrModelVersion::v3;
    const auto split = AsrManager::make(ASRConfig(), models);
    EXPECT_FALSE(split->isAvailable());  // the encoder is missing
    EXPECT_FALSE(split->melChunkContext());

    models.version = AsrModelVersion::tdtCtc110m;
    const auto fused = AsrManager::make(ASRConfig(), models);
    EXPECT_TRUE(fused->isAvailable());
    EXPECT_EQ(fused->decoderLayerCount(), 1);
    const auto clone = fused->makeWorkerClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->isAvailable());
    EXPECT_EQ(clone->modelVersion(), AsrModelVersion::tdtCtc110m);
    fused->cleanup();
    EXPECT_FALSE(fused->isAvailable());
    EXPECT_TRUE(clone->isAvailable());
}

TEST(AsrManagerTest, PreprocessorInputDeclaresTheActualLength) {
    const auto recognizer = AsrManager::make(ASRConfig());
    const std::vector<float> samples{0.5f, -0.25f, 0.125f};
    const auto input = recognizer->preparePreprocessorInput(samples, 2);
    EXPECT_EQ(input->multiArray("audio_signal").toFloats(), samples);
    EXPECT_EQ(input->multiArray("audio_length").value(0), 2.0);
    EXPECT_EQ(recognizer->preparePreprocessorInput(samples, std::nullopt)->multiArray("audio_length").value(0), 3.0);
}

TEST(AsrManagerTest, ProgressIsClampedAndOutlivesNothing) {
    auto recognizer = AsrManager::make(ASRConfig());
    const auto stream = recognizer->transcriptionProgressStream();
    EXPECT_EQ(stream.next(), 0.0);
    const auto handler = recognizer->progressHandler();
    handler(-0.5);
    handler(1.7);
    EXPECT_EQ(stream.next(), 0.0);
    EXPECT_EQ(stream.next(), 1.0);
    recognizer.reset();
    handler(0.5);  // the recognizer is gone: nothing happens
}

}  // namespace
}  // namespace kestrune::asr
