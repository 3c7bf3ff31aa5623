// How a Kestrune engine gets a catalogued model repository onto the disk and into memory:
// repository and sub-folder downloads, loading with a one-time purge-and-download recovery,
// the offline switch, authorized fetches and cache clearing.
//
//   auto models = kestrune::ModelHub::loadModels(kestrune::Repo::vad, {"silero-vad.mlmodelc"}, modelsRoot,
//       platform::ml::ComputeUnits::cpuOnly);
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/hub_client.hpp"
#include "kestrune/shared/download/hub_tree_lister.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"
#include "kestrune/shared/retry_policy.hpp"
#include "kestrune/shared/system_info.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

class ModelHub {
public:
    using Names = std::set<std::string>;
    using ShouldSkip = std::function<bool(const std::string& path)>;
    using Models = std::map<std::string, std::shared_ptr<platform::ml::Model>>;
    // Run by each load attempt once its models are loaded, to read the folder's other files; the
    // identity was taken before the attempt's first read of the repository folder.
    using AfterModels = std::function<void(const Models&, const FolderIdentity&)>;

    static bool offlineMode() { return HubClient::offlineMode(); }
    static void setOfflineMode(bool offline) { HubClient::setOfflineMode(offline); }
    static Session& session() { return HubClient::session(); }
    static const AppLogger& logger();

    // One authorized request; HTTP error statuses are returned, not thrown.
    static HttpResponse fetchWithAuth(const std::string& url, std::stop_token stop = {});
    static std::string fetchFile(const std::string& url, const std::string& description, int maxAttempts,
                                 double minBackoff, std::stop_token stop = {});

    static void clearCache(Repo repo, const std::filesystem::path& directory);
    // The default models root and the synthesis cache ".cache/kestrune" in the home folder.
    static void clearAllCaches();

    // The repository's required files (plus `additionalModelNames`) into `to`/folderName,
    // one at a time, progress weighted 0.5.
    static void download(Repo repo, const std::filesystem::path& to, const std::optional<std::string>& variant = std::nullopt,
                         const Names& additionalModelNames = {},
                         const DownloadConfig& config = DownloadConfig::defaultConfig(),
                         const DownloadProgressHandler& progressHandler = {},
                         const std::optional<SessionConfiguration>& configuration = std::nullopt,
                         std::stop_token stop = {});

    // Every file below `subdirectory` into `to` + its repository path, several at a time,
    // progress weighted 1.0.
    static void download(Repo repo, const std::string& subdirectory, const std::filesystem::path& to,
                         const DownloadConfig& config = DownloadConfig::defaultConfig(),
                         const DownloadProgressHandler& progressHandler = {}, const ShouldSkip& shouldSkip = {},
                         const std::optional<SessionConfiguration>& configuration = std::nullopt,
                         std::stop_token stop = {});

    static HubTreeLister::Include repoIncludeRule(const std::optional<std::string>& subPath,
                                                  const std::vector<std::string>& patterns);

    // Checks the cache (incomplete files), downloads what is missing, runs `load`; a failure
    // that is not offline mode, cancellation or a transient network error purges the folder,
    // downloads again and loads once more; a second failure logs a size diagnosis.
    template <typename Load>
    static auto loadWithRecovery(Repo repo, const std::filesystem::path& directory, const Names& requiredFiles,
                                 const std::optional<std::string>& variant, const DownloadConfig& config,
                                 const DownloadProgressHandler& progressHandler, Load&& load,
                                 std::stop_token stop = {}) -> decltype(load());

    static Models loadModels(Repo repo, const std::vector<std::string>& modelNames,
                             const std::filesystem::path& directory, platform::ml::ComputeUnits computeUnits,
                             const std::optional<std::string>& variant = std::nullopt,
                             const DownloadConfig& config = DownloadConfig::defaultConfig(),
                             const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {},
                             const AfterModels& afterModels = {});

    static void logLoadFailureSizeDiagnosis(Repo repo, const std::filesystem::path& directory,
                                            const Names& requiredFiles, std::stop_token stop = {});

    // Pieces of the loading rule, shared by the template above.
    enum class PresenceTest { incomplete, missing };
    static std::vector<std::string> cacheCheck(Repo repo, const std::filesystem::path& directory,
                                               const Names& candidates, PresenceTest test);
    // Rethrows the error when the cache must be kept; otherwise logs and purges the folder.
    static void examineFirstFailure(Repo repo, const std::filesystem::path& directory, const std::exception_ptr& error);
    // Makes sure the candidates are present (download unless offline); for loadWithRecovery.
    static void ensureCached(Repo repo, const std::filesystem::path& directory, const Names& requiredFiles,
                             const std::optional<std::string>& variant, const DownloadConfig& config,
                             const DownloadProgressHandler& progressHandler, std::stop_token stop);
    // The platform's list notation: ["a", "b"].
    static std::string listNotation(const std::vector<std::string>& names);

private:
    static Models loadModelsOnce(Repo repo, const std::vector<std::string>& modelNames,
                                 const std::filesystem::path& directory, platform::ml::ComputeUnits computeUnits,
                                 const std::optional<std::string>& variant, const DownloadConfig& config,
                                 const DownloadProgressHandler& progressHandler, std::stop_token stop,
                                 const AfterModels& afterModels);
};

template <typename Load>
auto ModelHub::loadWithRecovery(Repo repo, const std::filesystem::path& directory, const Names& requiredFiles,
                                const std::optional<std::string>& variant, const DownloadConfig& config,
                                const DownloadProgressHandler& progressHandler, Load&& load, std::stop_token stop)
    -> decltype(load()) {
    SystemInfo::logOnce(logger());
    ensureCached(repo, directory, requiredFiles, variant, config, progressHandler, stop);
    try {
        return load();
    } catch (...) {
        examineFirstFailure(repo, directory, std::current_exception());
    }
    ensureCached(repo, directory, requiredFiles, variant, config, progressHandler, stop);
    try {
        return load();
    } catch (...) {
        const auto second = std::current_exception();
        if (!RetryPolicy::isCancellation(second)) logLoadFailureSizeDiagnosis(repo, directory, requiredFiles, stop);
        std::rethrow_exception(second);
    }
}

}  // namespace kestrune
