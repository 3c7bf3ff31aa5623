#include "kestrune/diarizer/core/diarizer_models.hpp"

#include <chrono>
#include <cstdlib>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/diarizer_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/shared/elapsed_time.hpp"

namespace kestrune::diarizer {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::filesystem::path DiarizerModels::defaultModelsDirectory() {
    return MLModelConfigurationUtils::defaultModelsDirectory(Repo::diarizer);
}

platform::ml::ModelConfiguration DiarizerModels::defaultConfiguration() {
    platform::ml::ModelConfiguration configuration;
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    configuration.computeUnits = std::getenv("CI") ? platform::ml::ComputeUnits::cpuAndNeuralEngine
                                                   : platform::ml::ComputeUnits::all;
    return configuration;
}

DiarizerModels DiarizerModels::download(const std::optional<std::filesystem::path>& to,
                                        const std::optional<platform::ml::ModelConfiguration>& configuration,
                                        const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    const AppLogger logger("DiarizerModels");
    const auto started = Clock::now();
    logger.info("Checking for diarizer models...");
    const auto folder = to.value_or(defaultModelsDirectory());
    const auto settings = configuration.value_or(defaultConfiguration());
    const std::vector<std::string> names{std::string(ModelNames::Diarizer::segmentationFile),
                                         std::string(ModelNames::Diarizer::embeddingFile)};
    // The hub's recovery: a failed load that is not offline mode, a cancellation or a transient
    // network error purges the repository folder and loads once more.
    const auto models = ModelHub::loadModels(Repo::diarizer, names, folder.parent_path(), settings.computeUnits,
                                             std::nullopt, DownloadConfig::defaultConfig(), progressHandler, stop);
    const auto segmentation = models.find(names[0]);
    const auto embedding = models.find(names[1]);
    if (segmentation == models.end() || embedding == models.end() || !segmentation->second || !embedding->second)
        throw DiarizerError::modelDownloadFailed();
    return {segmentation->second, embedding->second, secondsSince(started)};
}

DiarizerModels DiarizerModels::load(const std::filesystem::path& localSegmentationModel,
                                    const std::filesystem::path& localEmbeddingModel,
                                    const std::optional<platform::ml::ModelConfiguration>& configuration) {
    const AppLogger logger("DiarizerModels");
    logger.info("Loading predownloaded models");
    const auto settings = configuration.value_or(defaultConfiguration());
    const auto started = Clock::now();
    auto segmentation = platform::ml::Model::load(localSegmentationModel, settings);
    auto embedding = platform::ml::Model::load(localEmbeddingModel, settings);
    return {std::move(segmentation), std::move(embedding), secondsSince(started)};
}

}  // namespace kestrune::diarizer
