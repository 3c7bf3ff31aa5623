#include "kestrune/vad/fsmn/model_pair_files.hpp"

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/compiled_model_package.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"

namespace kestrune {

namespace fs = std::filesystem;

platform::ml::MultiArray scaledWaveform(std::span<const float> samples) {
    platform::ml::MultiArray waveform({1, std::int64_t(samples.size())}, platform::ml::MultiArrayDataType::Float32);
    float* data = waveform.data<float>();
    for (std::size_t i = 0; i < samples.size(); ++i) data[i] = samples[i] * 32768.0f;
    return waveform;
}

fs::path ModelPairFiles::folder() const { return MLModelConfigurationUtils::defaultModelsDirectory(repo); }

bool ModelPairFiles::modelsExist(const fs::path& folder) const {
    return fs::exists(folder / (firstModel + ".mlmodelc")) && fs::exists(folder / (secondModel + ".mlmodelc"));
}

fs::path ModelPairFiles::download(bool force, const DownloadProgressHandler& progressHandler) const {
    const fs::path target = folder();
    if (!force && modelsExist(target)) {
        logger.info(title + " models already present at: " + target.string());
        return target;
    }
    if (force) {
        std::error_code ignored;
        fs::remove_all(target, ignored);
    }
    logger.info("Downloading " + title + " models from the model hub...");
    ModelHub::download(repo, MLModelConfigurationUtils::defaultModelsDirectory(), std::nullopt, {},
                       DownloadConfig::defaultConfig(), progressHandler);
    return target;
}

std::pair<std::shared_ptr<platform::ml::Model>, std::shared_ptr<platform::ml::Model>> ModelPairFiles::load(
    const fs::path& folder) const {
    platform::ml::ModelConfiguration first, second;
    first.computeUnits = firstComputeUnits;
    second.computeUnits = secondComputeUnits;
    const FolderIdentity identity(folder);
    auto firstLoaded = loadModel(firstModel, folder, first);
    auto secondLoaded = loadModel(secondModel, folder, second);
    // Each model is read through its own handles: both came from one folder only if it still has the name.
    if (!identity.isStillNamed())
        throw ASRError::processingFailed(folder.string() + " was replaced while its models loaded");
    logger.info(loadedMessage);
    return {std::move(firstLoaded), std::move(secondLoaded)};
}

std::shared_ptr<platform::ml::Model> ModelPairFiles::loadModel(const std::string& name, const fs::path& folder,
                                                               const platform::ml::ModelConfiguration& configuration) const {
    if (const fs::path compiled = folder / (name + ".mlmodelc"); fs::exists(compiled))
        return platform::ml::Model::load(compiled, configuration);
    if (const fs::path package = folder / (name + ".mlpackage"); fs::exists(package))
        return loadCompiledPackage(package, configuration);
    throw ASRError::processingFailed(title + " model not found: " + name);
}

}  // namespace kestrune
