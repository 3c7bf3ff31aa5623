// Finds the model files of one hub repository: in a local model folder, in the hub
// cache, or by downloading them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ml/model_configuration.hpp"
#include "tarvenic/core/model_state.hpp"
#include "tarvenic/hub/hub_api.hpp"

namespace tarvenic::hub {

struct ModelDownloadConfig {
    std::optional<std::string> downloadBase;
    std::string modelRepo;
    std::optional<std::string> modelToken;
    std::optional<std::string> modelFolder;
    bool useBackgroundSession = false;
    std::string endpoint;
    std::string revision = "main";
};

struct ModelInfo {
    std::optional<std::string> version;
    std::optional<std::string> variant;
    std::string name;
    platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all;

    // name/version-or-*/variant-or-*/*
    std::string downloadPattern() const;
    std::filesystem::path modelURL(const std::filesystem::path& baseURL) const;
    // The folder above the nearest component named `name`, walking up from `url`.
    std::optional<std::filesystem::path> findBaseFolder(const std::filesystem::path& url) const;
    std::string description() const;
    std::string debugDescription() const;
};

class ModelDownloaderError : public std::runtime_error {
public:
    static ModelDownloaderError modelUnavailable(const std::string& message) { return ModelDownloaderError(message); }

private:
    explicit ModelDownloaderError(const std::string& message) : std::runtime_error(message) {}
};

class ModelDownloader {
public:
    using ModelStateCallback = std::function<void(ModelState)>;
    using ProgressCallback = std::function<void(const Progress&)>;

    explicit ModelDownloader(ModelDownloadConfig config) : config_(std::move(config)) {}
    ModelDownloader(std::string endpoint, std::string repoName, std::optional<std::string> modelToken,
                    std::string revision, bool useBackgroundSession);
    virtual ~ModelDownloader() = default;

    virtual std::filesystem::path downloadModel(const ModelInfo& modelInfo,
                                                const std::optional<std::filesystem::path>& downloadBase,
                                                std::optional<bool> useOfflineMode) const;
    virtual std::filesystem::path localRepoLocation(const std::optional<std::filesystem::path>& downloadBase) const;
    virtual std::filesystem::path resolveModel(const std::string& modelName, const ModelInfo& modelInfo,
                                               const std::optional<std::filesystem::path>& modelFolder,
                                               const std::optional<std::filesystem::path>& downloadBase, bool download,
                                               const ModelStateCallback& modelStateCallback = {}) const;
    virtual std::string resolveModelPath(const std::string& modelName, const ModelInfo& modelInfo,
                                         const std::optional<std::filesystem::path>& modelFolder,
                                         const std::optional<std::filesystem::path>& downloadBase, bool download,
                                         const ModelStateCallback& modelStateCallback = {}) const;
    virtual std::filesystem::path resolveRepo(const std::vector<std::string>& patterns,
                                              const std::optional<std::filesystem::path>& downloadBase, bool download,
                                              const ProgressCallback& progressCallback = {}) const;
    virtual std::vector<std::string> fetchFilenames(const std::vector<std::string>& patterns,
                                                    const std::optional<std::filesystem::path>& downloadBase) const;
    virtual std::optional<std::filesystem::path> modelURLIfExists(const std::filesystem::path& folder,
                                                                  const std::string& name) const;

    const ModelDownloadConfig& config() const { return config_; }

private:
    HubApi hub(const std::optional<std::filesystem::path>& downloadBase, std::optional<bool> useOfflineMode) const;
    std::optional<std::filesystem::path> cacheRoot(const std::optional<std::filesystem::path>& downloadBase) const;
    bool patternsExistLocally(const std::string& pattern, const std::filesystem::path& folder) const;

    const ModelDownloadConfig config_;
};

}  // namespace tarvenic::hub
