#include "kestrune/tts/lux_tts/assets/lux_tts_resource_downloader.hpp"

#include <algorithm>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"

namespace kestrune::tts {

std::filesystem::path LuxTtsResourceDownloader::ensureModels(const std::optional<std::filesystem::path>& directory,
                                                             const std::string& variant,
                                                             const DownloadProgressHandler& progressHandler) {
    static const AppLogger logger("LuxTtsResourceDownloader");
    const std::filesystem::path root = directory ? *directory : defaultCacheRoot();
    const std::filesystem::path repository = root / Repo(Repo::luxtts).folderName();
    const auto required = ModelNames::LuxTts::requiredFiles(variant);
    const bool complete =
        std::all_of(required.begin(), required.end(), [&](const auto& name) { return itemExists(repository / name); });
    if (complete) {
        logger.info("LuxTTS assets found in cache at " + repository.string());
        return repository;
    }
    logger.info("Downloading LuxTTS CoreML assets (" + variant + "/) from the model hub\u2026");
    try {
        ModelHub::download(Repo::luxtts, root, variant, {}, DownloadConfig::defaultConfig(), progressHandler);
    } catch (const std::exception& error) {
        throw LuxTtsError::downloadFailed(error.what());
    }
    return repository;
}

}  // namespace kestrune::tts
