// A manager without installed models fetches, repairs, installs and warms up its own.
#include <chrono>
#include <cmath>
#include <filesystem>

#include "kestrune/diarizer/offline/extraction/offline_embedding_extractor.hpp"
#include "kestrune/diarizer/offline/offline_diarization_error.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/shared/retry_policy.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

using Clock = std::chrono::steady_clock;

// The window in samples; settings whose product is not a positive finite 64-bit value fail
// the warm-up instead of sizing an array from it.
std::int64_t warmupWindowSamples(const OfflineDiarizerConfig& config) {
    const double product = config.segmentation.windowDurationSeconds * static_cast<double>(config.segmentation.sampleRate);
    if (!std::isfinite(product) || !(product >= 1) || !(product < 9223372036854775808.0)) {
        throw OfflineDiarizationError::invalidConfiguration("window sample count " + platform::numberDescription(product) +
                                                            " is not a positive 64-bit value");
    }
    return static_cast<std::int64_t>(product);
}

}  // namespace

void OfflineDiarizerManager::prepareModels(const std::optional<std::filesystem::path>& directory,
                                           const std::optional<platform::ml::ModelConfiguration>& configuration,
                                           bool forceRedownload, std::stop_token stop) {
    if (!forceRedownload && models()) {
        logger_.debug("Offline diarizer models already prepared; skipping load");
        return;
    }
    const std::filesystem::path root =
        directory.value_or(MLModelConfigurationUtils::defaultModelsDirectory()).lexically_normal();
    if (forceRedownload) {
        try {
            purgeDiarizerRepo(root);
        } catch (const std::exception& error) {
            logger_.warning(std::string("Failed to purge diarizer cache during forced reload: ") + error.what());
        }
    }
    const auto install = [&](OfflineDiarizerModels models) {
        initialize(models);
        prewarmModelsIfNeeded(models);
        return models;
    };
    try {
        install(OfflineDiarizerModels::load(root, configuration, {}, stop));
        logger_.info("Offline diarizer models loaded from " + root.string());
        return;
    } catch (...) {
        const auto first = std::current_exception();
        logger_.error("Initial offline diarizer model load failed: " + platform::describe(first));
        // A fresh download cannot help offline, after a cancellation or on a transient network
        // failure; purging then would only delete the one local copy.
        if (ModelHub::offlineMode() || RetryPolicy::isCancellation(first) || RetryPolicy::isRetryable(first)) throw;
    }
    logger_.info("Attempting fallback download and compilation");
    try {
        purgeDiarizerRepo(root);
    } catch (const std::exception& error) {
        logger_.warning(std::string("Failed to remove cached diarizer repo before fallback: ") + error.what());
    }
    try {
        const auto models = install(OfflineDiarizerModels::load(root, configuration, {}, stop));
        logger_.info("Fallback download + compile completed in " + platform::fixedText(models.compilationDuration, 2) +
                     "s at " + root.string());
    } catch (...) {
        logger_.error("Fallback offline diarizer model load failed: " + platform::describe(std::current_exception()));
        throw;
    }
}

void OfflineDiarizerManager::purgeDiarizerRepo(const std::filesystem::path& root) const {
    const auto folder = root / Repo(Repo::diarizer).folderName();
    if (itemExists(folder)) std::filesystem::remove_all(folder);
}

void OfflineDiarizerManager::prewarmModelsIfNeeded(const OfflineDiarizerModels& models) const {
    auto started = Clock::now();
    try {
        prewarmSegmentationModel(*models.segmentationModel);
        logger_.debug("Segmentation model prewarmed in " + platform::fixedText(secondsSince(started), 3) + "s");
    } catch (...) {
        logger_.debug("Segmentation prewarm skipped: " + platform::describe(std::current_exception()));
    }
    started = Clock::now();
    try {
        prewarmEmbeddingStack(models);
        logger_.debug("Embedding stack prewarmed in " + platform::fixedText(secondsSince(started), 3) + "s");
    } catch (...) {
        logger_.debug("Embedding prewarm skipped: " + platform::describe(std::current_exception()));
    }
}

void OfflineDiarizerManager::prewarmSegmentationModel(const platform::ml::Model& model) const {
    const std::int64_t samples = warmupWindowSamples(config_);
    const platform::ml::MultiArray audio({1, 1, samples}, platform::ml::MultiArrayDataType::Float32);
    audio.fill(0);
    model.prediction(ZeroCopyDiarizerFeatureProvider({{"audio", platform::ml::FeatureValue(audio)}}));
}

void OfflineDiarizerManager::prewarmEmbeddingStack(const OfflineDiarizerModels& models) const {
    const std::int64_t samples = warmupWindowSamples(config_);
    const OfflineEmbeddingExtractor extractor(models.fbankModel, models.embeddingModel,
                                              PLDATransform(models.pldaRhoModel, models.pldaPsi), config_);
    SegmentationOutput window;
    window.logProbs = {{{0.0f}}};
    window.speakerWeights = {{{1.0f}}};
    window.numChunks = 1;
    window.numFrames = 1;
    window.numSpeakers = 1;
    window.chunkOffsets = {0.0};
    window.frameDuration = std::max(config_.segmentation.windowDurationSeconds, 0.001);
    extractor.extractEmbeddings(std::vector<float>(static_cast<std::size_t>(samples), 0.0f), window);
}

}  // namespace kestrune::diarizer
