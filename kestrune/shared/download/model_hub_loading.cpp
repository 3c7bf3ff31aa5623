// Loading with recovery: the cache check, the first-failure rule and the size diagnosis.
#include <chrono>
#include <cstdio>

#include "platform/base/error_description.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_registry.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

using platform::describe;

std::vector<std::string> allOf(const ModelHub::Names& names) { return {names.begin(), names.end()}; }

}  // namespace

std::vector<std::string> ModelHub::cacheCheck(Repo repo, const fs::path& directory, const Names& candidates,
                                              PresenceTest test) {
    const fs::path folder = directory / repo.folderName();
    const std::string revision = ModelRegistry::mapRevision(repo.remotePath(), repo.revision());
    if (ModelCache::cachedRevision(folder) != revision) return allOf(candidates);
    return test == PresenceTest::incomplete ? ModelCache::incompleteFiles(folder, candidates)
                                            : ModelCache::missingModels(folder, candidates);
}

void ModelHub::ensureCached(Repo repo, const fs::path& directory, const Names& requiredFiles,
                            const std::optional<std::string>& variant, const DownloadConfig& config,
                            const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    const fs::path folder = directory / repo.folderName();
    const auto missing = cacheCheck(repo, directory, requiredFiles, PresenceTest::incomplete);
    if (missing.empty()) {
        logger().info("Found " + repo.folderName() + " locally, no download needed");
        return;
    }
    if (offlineMode()) {
        logger().error("Offline mode: required models missing or incomplete at " + folder.string() + ": " +
                       listNotation(missing));
        throw DownloadError::modelMissing(repo.folderName(), missing);
    }
    logger().info("Models missing or incomplete in cache at " + folder.string() + ": " + listNotation(missing));
    Names extra;
    const auto known = ModelNames::getRequiredModelNames(repo, variant);
    for (const auto& name : requiredFiles) {
        if (!known.contains(name)) extra.insert(name);
    }
    download(repo, directory, variant, extra, config, progressHandler, std::nullopt, stop);
}

void ModelHub::examineFirstFailure(Repo repo, const fs::path& directory, const std::exception_ptr& error) {
    const std::string description = describe(error);
    if (offlineMode()) {
        logger().warning("Offline mode: load failed and re-download blocked. " + description);
        std::rethrow_exception(error);
    }
    if (RetryPolicy::isCancellation(error)) {
        logger().info("Load cancelled; preserving model cache. " + description);
        std::rethrow_exception(error);
    }
    if (RetryPolicy::isRetryable(error)) {
        logger().warning("Load failed with transient network error; preserving model cache for resume. " + description);
        std::rethrow_exception(error);
    }
    logger().warning("First load failed: " + description);
    logger().info("Deleting cache and re-downloading\u2026");
    ModelCache::purgeCorruptedCache(directory / repo.folderName());
}

ModelHub::Models ModelHub::loadModels(Repo repo, const std::vector<std::string>& modelNames,
                                      const fs::path& directory, platform::ml::ComputeUnits computeUnits,
                                      const std::optional<std::string>& variant, const DownloadConfig& config,
                                      const DownloadProgressHandler& progressHandler, std::stop_token stop,
                                      const AfterModels& afterModels) {
    SystemInfo::logOnce(logger());
    try {
        return loadModelsOnce(repo, modelNames, directory, computeUnits, variant, config, progressHandler, stop,
                              afterModels);
    } catch (...) {
        examineFirstFailure(repo, directory, std::current_exception());
    }
    try {
        return loadModelsOnce(repo, modelNames, directory, computeUnits, variant, config, progressHandler, stop,
                              afterModels);
    } catch (...) {
        const auto second = std::current_exception();
        if (!RetryPolicy::isCancellation(second)) {
            Names required = ModelNames::getRequiredModelNames(repo, variant);
            required.insert(modelNames.begin(), modelNames.end());
            logLoadFailureSizeDiagnosis(repo, directory, required, stop);
        }
        std::rethrow_exception(second);
    }
}

ModelHub::Models ModelHub::loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames,
                                          const fs::path& directory, platform::ml::ComputeUnits computeUnits,
                                          const std::optional<std::string>& variant, const DownloadConfig& config,
                                          const DownloadProgressHandler& progressHandler, std::stop_token stop,
                                          const AfterModels& afterModels) {
    SystemInfo::logOnce(logger());
    fs::create_directories(directory);
    const Names required = ModelNames::getRequiredModelNames(repo, variant);
    Names extra;
    for (const auto& name : modelNames) {
        if (!required.contains(name)) extra.insert(name);
    }
    Names candidates = required;
    candidates.insert(extra.begin(), extra.end());
    const fs::path folder = directory / repo.folderName();
    const auto missing = cacheCheck(repo, directory, candidates, PresenceTest::missing);
    if (!missing.empty()) {
        if (offlineMode()) {
            logger().error("Offline mode: required models missing at " + folder.string() + ": " + listNotation(missing));
            throw DownloadError::modelMissing(repo.folderName(), missing);
        }
        logger().info("Models not found in cache at " + folder.string());
        download(repo, directory, variant, extra, config, progressHandler, std::nullopt, stop);
    } else {
        logger().info("Found " + repo.folderName() + " locally, no download needed");
        if (progressHandler) progressHandler({0.5, DownloadPhase::downloading(0, 0)});
    }

    // Taken after the download, which may put a new folder in place, and before the first read.
    const FolderIdentity identity(folder);
    auto configuration = MLModelConfigurationUtils::defaultConfiguration(computeUnits);
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    Models models;
    const std::size_t n = modelNames.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = modelNames[i];
        // A complete cache downloads nothing, so the stop is looked at here too.
        if (stop.stop_requested()) throw CancellationError();
        const fs::path model = folder / name;
        ModelCache::validateCompiledModelLayout(model, name);
        if (progressHandler) {
            progressHandler({0.5 + 0.5 * static_cast<double>(i) / static_cast<double>(n), DownloadPhase::compiling(name)});
        }
        const auto start = std::chrono::steady_clock::now();
        auto loaded = platform::ml::Model::load(model, configuration);
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        models[name] = std::move(loaded);
        char elapsed[64];
        std::snprintf(elapsed, sizeof elapsed, "%.2f", milliseconds);
        logger().info("Compiled model " + name + " in " + elapsed + " ms :: " + SystemInfo::summary());
    }
    if (afterModels) afterModels(models, identity);
    if (progressHandler) progressHandler({1.0, DownloadPhase::compiling("")});
    return models;
}

void ModelHub::logLoadFailureSizeDiagnosis(Repo repo, const fs::path& directory, const Names& requiredFiles,
                                           std::stop_token stop) {
    if (offlineMode()) return;
    const fs::path folder = directory / repo.folderName();
    const std::string revision = ModelRegistry::mapRevision(repo.remotePath(), repo.revision());
    const auto subPath = repo.subPath();
    std::vector<std::string> targets;
    for (const auto& name : requiredFiles) targets.push_back(subPath ? *subPath + "/" + name : name);
    const auto include = [&](const std::string& path, bool isDirectory) {
        for (const auto& target : targets) {
            if (path == target || path.starts_with(target + "/")) return true;
            if (isDirectory && target.starts_with(path + "/")) return true;
        }
        return false;
    };
    std::vector<RemoteFile> listed;
    try {
        listed = HubTreeLister::listTree(repo.remotePath(), revision, subPath.value_or(""), include,
                                         HubTreeLister::fetch(session(), stop));
    } catch (const std::exception& error) {
        logger().warning(std::string("Load-failure size diagnosis unavailable: ") + error.what());
        return;
    }
    const auto undersized = ModelCache::undersizedFiles(listed, folder, subPath);
    if (!undersized.empty()) {
        std::string joined;
        for (std::size_t i = 0; i < undersized.size(); ++i) joined += (i > 0 ? ", " : "") + undersized[i];
        logger().error("Load still failing and " + std::to_string(undersized.size()) + " " + repo.folderName() +
                       " file(s) are smaller than their published hub size \u2014 the cache is truncated; clear it "
                       "(ModelHub.clearCache) and re-download: " + joined);
        return;
    }
    logger().error("Load still failing but all " + std::to_string(listed.size()) + " required " + repo.folderName() +
                   " files match their published hub sizes \u2014 the download is intact and re-downloading cannot "
                   "fix this. The model likely cannot run on this hardware/OS; try a different precision or variant.");
}

}  // namespace kestrune
