#include "kestrune/enhancement/local_vqe/local_vqe_manager.hpp"

#include <chrono>

#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune {

LocalVqeManager::LocalVqeManager(LocalVqeConfig config, const DownloadProgressHandler& progressHandler)
    : config_(config) {
    const auto start = std::chrono::steady_clock::now();
    const std::string name = ModelNames::LocalVQE::modelFile(config_.variant, config_.chunk);
    const ModelHub::Models models =
        ModelHub::loadModels(Repo::localVqe, {name}, MLModelConfigurationUtils::defaultModelsDirectory(),
                             config_.computeUnits, ModelNames::LocalVQE::variantKey(config_.variant, config_.chunk),
                             DownloadConfig::defaultConfig(), progressHandler);
    const auto found = models.find(name);
    if (found == models.end() || !found->second)
        throw LocalVqeError::modelLoadingFailed(name + " missing after download");
    model_ = found->second;
    const double seconds = secondsSince(start);
    logger_.info("LocalVQE " + std::string(rawValue(config_.variant)) + "/" + std::string(rawValue(config_.chunk)) +
                 " loaded in " + platform::fixedText(seconds, 2) + "s");
}

LocalVqeManager::LocalVqeManager(LocalVqeConfig config, const std::filesystem::path& modelDirectory)
    : config_(config) {
    const std::filesystem::path location =
        modelDirectory / ModelNames::LocalVQE::modelFile(config_.variant, config_.chunk);
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = config_.computeUnits;
    try {
        model_ = platform::ml::Model::load(location, configuration);
    } catch (const std::exception& error) {
        throw LocalVqeError::modelLoadingFailed(location.string() + ": " + error.what());
    }
}

LocalVqeManager::LocalVqeManager(LocalVqeConfig config, std::shared_ptr<platform::ml::Model> model)
    : config_(config), model_(std::move(model)) {}

std::shared_ptr<platform::ml::Model> LocalVqeManager::currentModel() const {
    return platform::lockedCopy(lock_, model_);
}

bool LocalVqeManager::isAvailable() const { return currentModel() != nullptr; }

std::unique_ptr<LocalVqeStream> LocalVqeManager::makeStream() const {
    auto model = currentModel();
    if (!model) throw LocalVqeError::notInitialized();
    return std::make_unique<LocalVqeStream>(std::move(model), samplesPerCall(config_.chunk));
}

std::vector<float> LocalVqeManager::process(std::span<const float> mic, std::span<const float> reference,
                                            std::stop_token stop) {
    const std::unique_ptr<LocalVqeStream> stream = makeStream();
    std::vector<float> output = stream->enhance(mic, reference, stop);
    const std::vector<float> rest = stream->flush(stop);
    output.insert(output.end(), rest.begin(), rest.end());
    return output;
}

std::vector<float> LocalVqeManager::process(std::span<const float> mic, std::stop_token stop) {
    const std::vector<float> silence(mic.size(), 0.0f);
    return process(mic, silence, stop);
}

std::vector<float> LocalVqeManager::process(const std::filesystem::path& micURL,
                                            const std::optional<std::filesystem::path>& referenceURL,
                                            std::stop_token stop) {
    const std::vector<float> mic = audioConverter_.resampleAudioFile(micURL);
    std::vector<float> reference;
    if (referenceURL) reference = audioConverter_.resampleAudioFile(*referenceURL);
    reference.resize(mic.size(), 0.0f);
    return process(mic, reference, stop);
}

}  // namespace kestrune
