// The user-facing texts of the diarizer's and recognizers' errors, and the online settings' defaults.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kestrune/diarizer/core/diarizer_config.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/diarizer_error.hpp"

namespace kestrune::diarizer {
namespace {

TEST(ErrorTexts, EveryCaseDescribesItself) {
    const std::runtime_error cause("disk gone");
    const std::pair<std::string, std::string> cases[] = {
        {OfflineDiarizationError::noSpeechDetected().what(), "No speech detected in audio"},
        {OfflineDiarizationError::modelNotLoaded("offline-diarizer").what(), "Model not loaded: offline-diarizer"},
        {OfflineDiarizationError::invalidConfiguration("x").what(), "Invalid configuration: x"},
        {OfflineDiarizationError::invalidBatchSize("x").what(), "Invalid batch size: x"},
        {OfflineDiarizationError::processingFailed("x").what(), "Processing failed: x"},
        {OfflineDiarizationError::exportFailed("x").what(), "Failed to export data: x"},
        {DiarizerError::processingFailed("").what(), "Processing failed: "},
        {ASRError::processingFailed("x").what(), "ASR processing failed: x"},
        {ASRError::unsupportedPlatform("Needs a newer system").what(), "Needs a newer system"},
        {ASRError::streamingConversionFailed(cause).what(), "Streaming audio conversion failed: disk gone"},
        {ASRError::fileAccessFailed("/tmp/a.wav", cause).what(), "Failed to access audio file at /tmp/a.wav: disk gone"},
        {ASRError::encoderInstantiationFailed("x").what(), "Encoder ANE program failed to instantiate: x"},
        {ASRError::notInitialized().what(), "AsrManager not initialized. Call initialize() first."},
        {ASRError::invalidAudioData().what(), "Invalid audio data provided. Must be at least 300ms of 16kHz audio."},
        {ASRError::modelLoadFailed().what(), "Failed to load Parakeet CoreML models."},
        {ASRError::modelCompilationFailed().what(), "CoreML model compilation failed after recovery attempts."},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(DiarizerConfig, DefaultsAndPartialChanges) {
    const auto config = DiarizerConfig::defaultConfig();
    EXPECT_EQ(config.numClusters, -1);
    EXPECT_EQ(config.chunkOverlap, 0.0f);
    EXPECT_FALSE(config.debugMode);
    DiarizerConfig changed;
    changed.clusteringThreshold = 0.5f;
    EXPECT_EQ(changed.minSpeechDuration, 1.0f);
    EXPECT_EQ(changed.minEmbeddingUpdateDuration, 2.0f);
    EXPECT_EQ(changed.minSilenceGap, 0.5f);
    EXPECT_EQ(changed.minActiveFramesCount, 10.0f);
    EXPECT_EQ(changed.chunkDuration, 10.0f);
}

}  // namespace
}  // namespace kestrune::diarizer
