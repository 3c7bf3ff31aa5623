#include "tarvenic/hub/model_downloader.hpp"

#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/core/model_utilities.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;

namespace {

void logLine(Logging::OSLogType type, const std::string& text) { Logging::shared().log({text}, " ", "", type); }
void debug(const std::string& text) { logLine(Logging::OSLogType::debug, text); }
void info(const std::string& text) { logLine(Logging::OSLogType::info, text); }

}  // namespace

std::string ModelInfo::downloadPattern() const {
    return name + "/" + version.value_or("*") + "/" + variant.value_or("*") + "/*";
}

fs::path ModelInfo::modelURL(const fs::path& baseURL) const {
    fs::path url = baseURL / name;
    if (version) url /= *version;
    if (variant) url /= *variant;
    return url;
}

std::optional<fs::path> ModelInfo::findBaseFolder(const fs::path& url) const {
    fs::path current = url;
    while (std::distance(current.begin(), current.end()) >= 2) {
        if (current.filename() == name) return current.parent_path();
        current = current.parent_path();
    }
    return std::nullopt;
}

std::string ModelInfo::description() const {
    std::string text = name;
    if (version) text += "/" + *version;
    if (variant) text += "/" + *variant;
    return text;
}

std::string ModelInfo::debugDescription() const {
    return "ModelInfo(name: " + name + ", version: " + version.value_or("nil") +
           ", variant: " + variant.value_or("nil") + ", computeUnit: " + computeUnitsName(computeUnits) + ")";
}

ModelDownloader::ModelDownloader(std::string endpoint, std::string repoName, std::optional<std::string> modelToken,
                                 std::string revision, bool useBackgroundSession)
    : ModelDownloader(ModelDownloadConfig{std::nullopt, std::move(repoName), std::move(modelToken), std::nullopt,
                                          useBackgroundSession, std::move(endpoint), std::move(revision)}) {}

std::optional<fs::path> ModelDownloader::cacheRoot(const std::optional<fs::path>& downloadBase) const {
    if (downloadBase) return downloadBase;
    if (config_.downloadBase) return fs::path(*config_.downloadBase);
    return std::nullopt;
}

HubApi ModelDownloader::hub(const std::optional<fs::path>& downloadBase, std::optional<bool> useOfflineMode) const {
    return HubApi(cacheRoot(downloadBase), config_.modelToken, config_.endpoint, config_.useBackgroundSession,
                  useOfflineMode);
}

fs::path ModelDownloader::localRepoLocation(const std::optional<fs::path>& downloadBase) const {
    return hub(downloadBase, std::nullopt).localRepoLocation({config_.modelRepo, RepoType::models});
}

fs::path ModelDownloader::downloadModel(const ModelInfo& modelInfo, const std::optional<fs::path>& downloadBase,
                                        std::optional<bool> useOfflineMode) const {
    const std::string pattern = modelInfo.downloadPattern();
    const HubApi client = hub(downloadBase, useOfflineMode);
    const Repo repo{config_.modelRepo, RepoType::models};
    if (useOfflineMode == true) {
        debug("[ModelDownloader] Searching for models matching \"" + pattern + "\" in " + description(repo));
        if (client.getFilenames(repo, config_.revision, {pattern}).empty()) {
            throw ModelDownloaderError::modelUnavailable("No models found matching \"" + pattern + "\" in " +
                                                         config_.modelRepo);
        }
        debug("[ModelDownloader] Downloading model " + pattern + " with offline mode: true");
    } else {
        debug("[ModelDownloader] Downloading model " + pattern + " with offline mode: false");
    }
    return client.snapshot(repo, config_.revision, {pattern});
}

std::optional<fs::path> ModelDownloader::modelURLIfExists(const fs::path& folder, const std::string& name) const {
    const fs::path url = ModelUtilities::detectModelURL(folder, name);
    if (itemExists(url)) return url;
    return std::nullopt;
}

fs::path ModelDownloader::resolveModel(const std::string& modelName, const ModelInfo& modelInfo,
                                       const std::optional<fs::path>& modelFolder,
                                       const std::optional<fs::path>& downloadBase, bool download,
                                       const ModelStateCallback& modelStateCallback) const {
    const auto report = [&](ModelState state) {
        if (modelStateCallback) modelStateCallback(state);
    };
    std::optional<fs::path> folder = modelFolder;
    if (!folder && config_.modelFolder) folder = fs::path(*config_.modelFolder);
    if (folder) {
        if (auto url = modelURLIfExists(modelInfo.modelURL(*folder), modelName)) {
            debug("[ModelDownloader] Found " + modelName + " in model folder");
            return *url;
        }
    }

    const auto root = cacheRoot(downloadBase);
    try {
        const fs::path cached = downloadModel(modelInfo, root, true);
        if (auto url = modelURLIfExists(modelInfo.modelURL(cached), modelName)) {
            debug("[ModelDownloader] Found existing " + modelName + " in cache");
            report(ModelState::downloaded);
            return *url;
        }
    } catch (const std::exception&) {
        // A cache miss; the download below decides.
    }

    if (!download) {
        throw ModelDownloaderError::modelUnavailable("No model found for " + modelName + " (download disabled)");
    }
    report(ModelState::downloading);
    const fs::path downloaded = downloadModel(modelInfo, root, std::nullopt);
    const auto url = modelURLIfExists(modelInfo.modelURL(downloaded), modelName);
    if (!url) throw ModelDownloaderError::modelUnavailable("No model found for " + modelName);
    debug("[ModelDownloader] Downloaded " + modelName);
    report(ModelState::downloaded);
    return *url;
}

std::string ModelDownloader::resolveModelPath(const std::string& modelName, const ModelInfo& modelInfo,
                                              const std::optional<fs::path>& modelFolder,
                                              const std::optional<fs::path>& downloadBase, bool download,
                                              const ModelStateCallback& modelStateCallback) const {
    return resolveModel(modelName, modelInfo, modelFolder, downloadBase, download, modelStateCallback).string();
}

bool ModelDownloader::patternsExistLocally(const std::string& pattern, const fs::path& folder) const {
    std::vector<std::string> fixed;
    std::size_t start = 0;
    while (start <= pattern.size()) {
        const std::size_t slash = pattern.find('/', start);
        const std::string component = pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!component.empty()) {
            if (component.find('*') != std::string::npos) break;
            fixed.push_back(component);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (fixed.empty()) return false;
    fs::path directory = folder;
    for (const auto& component : fixed) directory /= component;
    if (!itemExists(directory)) return false;
    std::error_code error;
    fs::directory_iterator listing(directory, error);
    return !error && listing != fs::directory_iterator();
}

fs::path ModelDownloader::resolveRepo(const std::vector<std::string>& patterns,
                                      const std::optional<fs::path>& downloadBase, bool download,
                                      const ProgressCallback& progressCallback) const {
    const auto root = cacheRoot(downloadBase);
    const fs::path folder = localRepoLocation(root);
    const Repo repo{config_.modelRepo, RepoType::models};
    bool allLocal = true;
    for (const auto& pattern : patterns) allLocal = allLocal && patternsExistLocally(pattern, folder);
    if (allLocal) {
        try {
            const fs::path found = hub(root, true).snapshot(repo, config_.revision, patterns);
            debug("[ModelDownloader] Found valid local cache at " + found.string());
            return found;
        } catch (const std::exception& error) {
            debug("[ModelDownloader] Local cache for '" + config_.modelRepo + "' didn't validate (" + error.what() +
                  "); re-resolving.");
        }
    }
    if (!download) {
        throw ModelDownloaderError::modelUnavailable("No valid local models found for repo '" + config_.modelRepo +
                                                     "' and download is disabled.");
    }
    const HubApi client = hub(root, std::nullopt);
    info("[ModelDownloader] Downloading " + std::to_string(patterns.size()) + " model(s) from " + config_.modelRepo + "...");
    const fs::path downloaded = client.snapshot(repo, config_.revision, patterns, [&](const Progress& progress) {
        if (progressCallback) progressCallback(progress);
    });
    info("[ModelDownloader] Download complete: " + downloaded.string());
    return downloaded;
}

std::vector<std::string> ModelDownloader::fetchFilenames(const std::vector<std::string>& patterns,
                                                         const std::optional<fs::path>& downloadBase) const {
    return hub(downloadBase, std::nullopt).getFilenames({config_.modelRepo, RepoType::models}, config_.revision, patterns);
}

}  // namespace tarvenic::hub
