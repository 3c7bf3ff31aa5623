#include "kestrune/asr/shared/model_lookup.hpp"

#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/compiled_model_package.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;

std::shared_ptr<platform::ml::Model> loadCompiledOrPackage(const fs::path& folder, const std::string& name,
                                                           const platform::ml::ModelConfiguration& configuration) {
    const auto compiled = folder / (name + ".mlmodelc");
    if (fs::exists(compiled)) return platform::ml::Model::load(compiled, configuration);
    const auto package = folder / (name + ".mlpackage");
    if (fs::exists(package)) return loadCompiledPackage(package, configuration);
    return nullptr;
}

std::shared_ptr<platform::ml::Model> loadRequiredModel(const fs::path& folder, const std::string& name,
                                                       const platform::ml::ModelConfiguration& configuration,
                                                       const std::string& family) {
    auto model = loadCompiledOrPackage(folder, name, configuration);
    if (!model) throw ASRError::processingFailed(family + " model not found: " + name);
    return model;
}

void requireFolderUnreplaced(const FolderIdentity& identity, const fs::path& folder) {
    if (!identity.isStillNamed()) throw ASRError::processingFailed(folder.string() + " was replaced while its models loaded");
}

fs::path modelsRootDirectory() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

fs::path downloadModelSet(Repo repo, const std::optional<std::string>& variant, bool force,
                          const std::function<bool(const fs::path&)>& present, const std::string& family,
                          const std::string& downloadingMessage, const AppLogger& logger,
                          const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    const auto root = modelsRootDirectory();
    const auto folder = root / repo.folderName();
    if (!force && present(folder)) {
        logger.info(family + " models already present at: " + folder.string());
        return folder;
    }
    if (force) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    logger.info(downloadingMessage);
    ModelHub::download(repo, root, variant, {}, DownloadConfig::defaultConfig(), progressHandler, std::nullopt, stop);
    logger.info("Successfully downloaded " + family + " models");
    return folder;
}

platform::ml::MultiArray requiredOutput(const platform::ml::FeatureProvider& output, const std::string& name,
                                        const std::string& family, const std::string& model) {
    const auto value = output.featureValue(name);
    if (!value || !value->multiArrayValue())
        throw ASRError::processingFailed(family + " " + model + " produced no `" + name + "`");
    return *value->multiArrayValue();
}

}  // namespace kestrune::asr
