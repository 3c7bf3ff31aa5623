#include "kestrune/tts/vavazuz/assets/vavazuz_resource_downloader.hpp"

#include <algorithm>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "kestrune/tts/vavazuz/vavazuz_error.hpp"

namespace kestrune::tts {

std::filesystem::path VavazuzResourceDownloader::ensureModels(VavazuzVariant variant,
                                                              const std::optional<std::filesystem::path>& directory,
                                                              const DownloadProgressHandler& progressHandler) {
    static const AppLogger logger("VavazuzResourceDownloader");
    const std::filesystem::path root = directory ? *directory : defaultCacheRoot();
    const std::filesystem::path repository = root / repo(variant).folderName();
    const auto& required = ModelNames::Vavazuz::requiredModels();
    const bool complete =
        std::all_of(required.begin(), required.end(), [&](const auto& name) { return itemExists(repository / name); });
    const std::string name(rawValue(variant));
    if (complete) {
        logger.info("Vavazuz " + name + " models found in cache at " + repository.string());
        return repository;
    }
    logger.info("Downloading Vavazuz " + name + " CoreML models from the model hub\u2026");
    try {
        ModelHub::download(repo(variant), root, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
    } catch (const std::exception& error) {
        throw VavazuzError::downloadFailed(error.what());
    }
    return repository;
}

}  // namespace kestrune::tts
