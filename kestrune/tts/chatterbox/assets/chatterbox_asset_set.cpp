#include "kestrune/tts/chatterbox/assets/chatterbox_asset_set.hpp"

#include "kestrune/shared/download/asset_downloader.hpp"
#include "kestrune/shared/download/hub_client.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "kestrune/shared/retry_policy.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {

namespace fs = std::filesystem;

void fetchMissingHubFiles(Repo repo, const fs::path& repoDir, const std::vector<std::string>& names,
                          const std::string& descriptionPrefix, const AppLogger& logger) {
    for (const auto& name : names) {
        const fs::path destination = repoDir / name;
        if (itemExists(destination)) continue;
        fs::create_directories(destination.parent_path());
        // Always the main revision: the revision mapping of the model download is not used here.
        const std::string address =
            ModelRegistry::baseURL() + "/" + ModelRegistry::mapRepoPath(repo.rawValue()) + "/resolve/main/" + name;
        const std::string body =
            AssetDownloader::fetchData(address, descriptionPrefix + " " + name, HubClient::session(), logger);
        platform::writeFileAtomically(destination, body, 0644);
    }
}

fs::path ChatterboxAssetSet::ensureFiles(const std::optional<fs::path>& directory,
                                         const DownloadProgressHandler& progressHandler) const {
    const fs::path base = directory ? *directory : defaultCacheRoot();
    const fs::path repoDir = base / repo.folderName();
    bool found = true;
    for (const auto* list : {&modelNames, &auxFiles}) {
        for (const auto& name : *list) {
            if (found && !itemExists(repoDir / name)) found = false;
        }
    }
    if (found) {
        logger.info(foundTitle + " assets found in cache at " + repoDir.string());
        return repoDir;
    }
    logger.info("Downloading " + downloadTitle + " CoreML assets from the model hub\u2026");
    ModelHub::download(repo, base, variant, {}, DownloadConfig::defaultConfig(), progressHandler);
    fetchMissingHubFiles(repo, repoDir, auxFiles, descriptionPrefix, logger);
    return repoDir;
}

std::vector<std::shared_ptr<platform::ml::Model>> ChatterboxAssetSet::loadModels(const fs::path& repoDir) const {
    std::vector<std::shared_ptr<platform::ml::Model>> models;
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = platform::ml::ComputeUnits::cpuAndGPU;
    for (const auto& name : modelNames) models.push_back(platform::ml::Model::load(repoDir / name, configuration));
    return models;
}

void ChatterboxAssetSet::loadAux(const fs::path& repoDir, const std::function<void()>& load) const {
    try {
        load();
        return;
    } catch (const std::exception& error) {
        if (ModelHub::offlineMode()) {
            logger.warning(std::string("Offline mode: aux assets failed to load and re-fetch blocked. ") +
                           error.what());
            throw;
        }
        if (RetryPolicy::isCancellation(error)) throw;
        logger.warning(std::string("Aux assets failed to load (") + error.what() + "); re-fetching");
    }
    for (const auto& name : auxFiles) {
        std::error_code ignored;
        fs::remove(repoDir / name, ignored);
    }
    fetchMissingHubFiles(repo, repoDir, auxFiles, descriptionPrefix, logger);
    load();
}

}  // namespace kestrune::tts
