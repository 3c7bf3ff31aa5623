#include "kestrune/tts/supertonic3/assets/supertonic3_resource_downloader.hpp"

#include <algorithm>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

namespace kestrune::tts {

namespace {

const AppLogger& supertonic3ResourceDownloaderLogger() {
    static const AppLogger shared("Supertonic3ResourceDownloader");
    return shared;
}

// Compiled models are folders, side files plain files: either counts.
std::filesystem::path repositoryFolder(const std::optional<std::filesystem::path>& directory) {
    return (directory ? *directory : defaultCacheRoot()) / Repo(Repo::supertonic3).folderName();
}

}  // namespace

std::filesystem::path Supertonic3ResourceDownloader::ensureModels(const std::optional<std::filesystem::path>& directory,
                                                                  const std::optional<std::string>& veVariant,
                                                                  const DownloadProgressHandler& progressHandler) {
    const std::filesystem::path root = directory ? *directory : defaultCacheRoot();
    const std::filesystem::path repository = root / Repo(Repo::supertonic3).folderName();
    const auto required = ModelNames::Supertonic3::requiredFiles(veVariant);
    if (std::all_of(required.begin(), required.end(), [&](const auto& name) { return itemExists(repository / name); })) {
        supertonic3ResourceDownloaderLogger().info("Supertonic-3 assets found in cache at " + repository.string());
        return repository;
    }
    supertonic3ResourceDownloaderLogger().info("Downloading Supertonic-3 CoreML assets from the model hub\u2026");
    try {
        ModelHub::download(Repo::supertonic3, root, veVariant, {}, DownloadConfig::defaultConfig(), progressHandler);
    } catch (const std::exception& error) {
        throw Supertonic3Error::downloadFailed(error.what());
    }
    return repository;
}

std::filesystem::path Supertonic3ResourceDownloader::downloadVoiceStyle(Supertonic3Voice voice,
                                                                        const std::optional<std::filesystem::path>& directory,
                                                                        const DownloadProgressHandler& progressHandler) {
    const std::filesystem::path repository = repositoryFolder(directory);
    const std::string raw = rawValue(voice);
    const std::string relative = fileName(voice);
    const std::filesystem::path file = repository / relative;
    if (itemExists(file)) {
        supertonic3ResourceDownloaderLogger().info("Supertonic-3 voice " + raw + " found in cache");
        return file;
    }
    supertonic3ResourceDownloaderLogger().info("Downloading Supertonic-3 voice " + raw + " from the model hub\u2026");
    try {
        ModelHub::download(Repo::supertonic3, "voice_styles", repository, DownloadConfig::defaultConfig(), progressHandler,
                           [&](const std::string& path) { return path != relative; });
    } catch (const std::exception& error) {
        throw Supertonic3Error::downloadFailed("voice " + raw + ": " + error.what());
    }
    if (!itemExists(file)) throw Supertonic3Error::downloadFailed("voice " + raw + " missing after download");
    return file;
}

Supertonic3VoiceStyle Supertonic3ResourceDownloader::loadVoiceStyle(Supertonic3Voice voice,
                                                                   const std::optional<std::filesystem::path>& directory,
                                                                   const DownloadProgressHandler& progressHandler) {
    return Supertonic3VoiceStyle::load(downloadVoiceStyle(voice, directory, progressHandler));
}

}  // namespace kestrune::tts
