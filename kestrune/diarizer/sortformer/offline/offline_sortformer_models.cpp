#include "kestrune/diarizer/sortformer/offline/offline_sortformer_models.hpp"

#include <algorithm>
#include <chrono>

#include "kestrune/diarizer/sortformer/sortformer_error.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/compiled_model_package.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/zero_copy_feature_provider.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune {

namespace {

using Clock = std::chrono::steady_clock;

const AppLogger& offlineSortformerModelsLogger() {
    static const AppLogger instance("OfflineSortformerModels");
    return instance;
}

}  // namespace

OfflineSortformerModels::OfflineSortformerModels(const OfflineSortformerConfig& config,
                                                 std::shared_ptr<const platform::ml::Model> main,
                                                 double compilationDuration)
    : mainModel(std::move(main)),
      compilationDuration(compilationDuration),
      config_(config),
      memoryOptimizer_(std::make_shared<ANEMemoryOptimizer>()) {
    using Type = platform::ml::MultiArrayDataType;
    melArray_ = memoryOptimizer_->createAlignedArray({1, config.melFeatures, config.windowMelFrames()}, Type::Float32);
    melLengthArray_ = memoryOptimizer_->createAlignedArray({1}, Type::Int32);
}

OfflineSortformerModels OfflineSortformerModels::load(const OfflineSortformerConfig& config,
                                                      const std::filesystem::path& modelPath,
                                                      platform::ml::ComputeUnits computeUnits) {
    const auto started = Clock::now();
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    auto main = modelPath.extension() == ".mlmodelc" ? platform::ml::Model::load(modelPath, configuration)
                                                     : loadCompiledPackage(modelPath, configuration);
    const double elapsed = secondsSince(started);
    offlineSortformerModelsLogger().info("Loaded offline Sortformer model in " + platform::fixedText(elapsed, 2) + "s (computeUnits=" +
                  std::to_string(static_cast<int>(computeUnits)) + ")");
    return OfflineSortformerModels(config, std::move(main), elapsed);
}

OfflineSortformerModels OfflineSortformerModels::loadFromHub(const OfflineSortformerConfig& config,
                                                             const std::optional<std::filesystem::path>& cacheDirectory,
                                                             platform::ml::ComputeUnits computeUnits,
                                                             const DownloadProgressHandler& progressHandler,
                                                             std::stop_token stop) {
    const auto started = Clock::now();
    const auto directory = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
    const auto fileName = ModelNames::Sortformer::offlineBundle(config.precision);
    offlineSortformerModelsLogger().info("Downloading offline Sortformer model: " + fileName + "...");
    // The hub's recovery: a failed load that is not offline mode, a cancellation or a transient
    // network error purges the "sortformer" folder and loads once more.
    const auto models = ModelHub::loadModels(Repo::sortformer, {fileName}, directory, computeUnits, fileName,
                                             DownloadConfig::defaultConfig(), progressHandler, stop);
    const auto found = models.find(fileName);
    if (found == models.end() || !found->second)
        throw SortformerError::modelLoadFailed("Failed to load offline Sortformer model from the model hub");
    const double elapsed = secondsSince(started);
    offlineSortformerModelsLogger().info("Offline Sortformer model loaded from the model hub in " + platform::fixedText(elapsed, 2) + "s");
    return OfflineSortformerModels(config, found->second, elapsed);
}

std::vector<float> OfflineSortformerModels::runOffline(std::span<const float> melTimeMajor,
                                                       std::int64_t validMelFrames) const {
    const std::int64_t T = config_.windowMelFrames(), F = config_.melFeatures;
    const std::int64_t n = std::min(T, validMelFrames);
    if (n < 0) throw SortformerError::invalidState("Negative mel frame count " + std::to_string(validMelFrames));
    if (static_cast<std::int64_t>(melTimeMajor.size()) < n * F)
        throw SortformerError::invalidState("Expected " + std::to_string(n * F) + " mel values, got " +
                                            std::to_string(melTimeMajor.size()));
    // Band-major in the window; frames past the valid ones are zeroed (the buffer may hold the
    // last window's).
    auto* mel = melArray_.data<float>();
    for (std::int64_t f = 0; f < F; ++f) {
        float* band = mel + f * T;
        for (std::int64_t t = 0; t < n; ++t) band[t] = melTimeMajor[static_cast<std::size_t>(t * F + f)];
        std::fill(band + n, band + T, 0.0f);
    }
    melLengthArray_.data<std::int32_t>()[0] = static_cast<std::int32_t>(n);
    using platform::ml::FeatureValue;
    const ZeroCopyDiarizerFeatureProvider input(
        {{"mel", FeatureValue(melArray_)}, {"mel_length", FeatureValue(melLengthArray_)}});
    const auto output = platform::ml::finitePrediction(*mainModel, input);
    const auto value = output->featureValue("speaker_preds");
    const auto* array = value ? value->multiArrayValue() : nullptr;
    if (!array || !array->valid() || array->dataType() != platform::ml::MultiArrayDataType::Float32)
        throw SortformerError::inferenceFailed("Missing speaker_preds");
    return array->toFloats();
}

}  // namespace kestrune
