#include "kestrune/tts/style_tts2/assets/style_tts2_resource_downloader.hpp"

#include <algorithm>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"

namespace kestrune::tts {
namespace {

const AppLogger& styleTTS2ResourceDownloaderLogger() {
    static const AppLogger instance("StyleTTS2ResourceDownloader");
    return instance;
}

template <class Names>
bool allPresent(const std::filesystem::path& folder, const Names& names) {
    return std::all_of(names.begin(), names.end(), [&](const auto& name) { return itemExists(folder / name); });
}

std::filesystem::path rootOr(const std::optional<std::filesystem::path>& directory) {
    return directory ? *directory : defaultCacheRoot();
}

}  // namespace

std::filesystem::path StyleTTS2ResourceDownloader::ensureDefaultModels(
    const std::optional<std::filesystem::path>& directory, const DownloadProgressHandler& progressHandler) {
    const std::filesystem::path root = rootOr(directory);
    const std::filesystem::path repository = root / Repo(Repo::styletts2).folderName();
    if (allPresent(repository, ModelNames::StyleTTS2::requiredModels())) {
        styleTTS2ResourceDownloaderLogger().info("StyleTTS2 default models found in cache at " + repository.string());
        return repository;
    }
    styleTTS2ResourceDownloaderLogger().info("Downloading StyleTTS2 LibriTTS models (iteration_3) from the model hub\u2026");
    try {
        ModelHub::download(Repo::styletts2, root, std::nullopt, {}, DownloadConfig::defaultConfig(), progressHandler);
    } catch (const std::exception& error) {
        throw StyleTTS2Error::downloadFailed(error.what());
    }
    return repository;
}

void StyleTTS2ResourceDownloader::ensureBucket(int t, const std::filesystem::path& repositoryFolder) {
    const auto names = ModelNames::StyleTTS2::bucketModels(t);
    if (names.empty()) throw StyleTTS2Error::noBucketAvailable(t);
    const auto missing = std::count_if(names.begin(), names.end(),
                                       [&](const auto& name) { return !itemExists(repositoryFolder / name); });
    if (missing == 0) return;
    styleTTS2ResourceDownloaderLogger().info("Fetching StyleTTS2 bucket T=" + std::to_string(t) + " (" + std::to_string(missing) + " bundles)");
    // The root is the repository folder less the components of its folder name ("styletts2").
    std::filesystem::path root = repositoryFolder;
    for (const auto& component : std::filesystem::path(Repo(Repo::styletts2).folderName())) {
        if (!component.empty()) root = root.parent_path();
    }
    try {
        ModelHub::download(Repo::styletts2, root, "t" + std::to_string(t));
    } catch (const std::exception& error) {
        throw StyleTTS2Error::downloadFailed("bucket T=" + std::to_string(t) + " \u2014 " + error.what());
    }
}

std::filesystem::path StyleTTS2ResourceDownloader::ensureG2PAssets(const std::optional<std::filesystem::path>& directory,
                                                                    const DownloadProgressHandler& progressHandler) {
    const std::filesystem::path root = rootOr(directory);
    const std::filesystem::path kokoro = root / Repo(Repo::kokoro).folderName();
    if (allPresent(kokoro, ModelNames::G2P::requiredModels())) return kokoro;
    styleTTS2ResourceDownloaderLogger().info("Downloading kokoro G2P CoreML assets (g2p-only variant) from the model hub\u2026");
    try {
        ModelHub::download(Repo::kokoro, root, "g2p-only", {}, DownloadConfig::defaultConfig(), progressHandler);
    } catch (const std::exception& error) {
        throw StyleTTS2Error::downloadFailed(std::string("kokoro G2P assets: ") + error.what());
    }
    return kokoro;
}

std::filesystem::path StyleTTS2ResourceDownloader::ensureLexiconCache() {
    const std::filesystem::path kokoro = defaultCacheRoot() / Repo(Repo::kokoro).folderName();
    std::filesystem::create_directories(kokoro);
    const std::filesystem::path file = kokoro / LexiconAssetCache::fileName;
    if (itemExists(file)) return kokoro;
    const std::string description = LexiconAssetCache::fileName;
    std::string remote;
    try {
        remote = ModelRegistry::resolveModel(Repo(Repo::kokoro).remotePath(), description, "main");
    } catch (const std::exception& error) {
        throw StyleTTS2Error::downloadFailed(description + ": " + error.what());
    }
    try {
        AssetDownloader::ensure({description, remote, file, true,
                                 AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter)},
                                HubClient::session(), styleTTS2ResourceDownloaderLogger());
    } catch (const std::exception& error) {
        throw StyleTTS2Error::downloadFailed(description + ": " + error.what());
    }
    return kokoro;
}

}  // namespace kestrune::tts
