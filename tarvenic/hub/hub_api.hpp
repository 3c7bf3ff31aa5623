// Client of the model hub: listing, file metadata, the local cache and snapshots.
//
//   tarvenic::hub::HubApi hub(cacheRoot);                 // token and endpoint from the environment
//   auto names = hub.getFilenames({"owner/name"}, "main", {"variant/*"});
//   std::filesystem::path folder = hub.snapshot({"owner/name"}, "main", {"variant/*"},
//       [](const Progress& p) { show(p.fractionCompleted()); });
//
// Calls block; a stop token passed in ends a transfer early with a cancellation.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "tarvenic/hub/environment_error.hpp"
#include "tarvenic/hub/http_client.hpp"
#include "tarvenic/hub/hub_client_error.hpp"
#include "tarvenic/hub/progress.hpp"
#include "tarvenic/hub/repo.hpp"

namespace tarvenic::hub {

class Config;

// The file names that the shell-style glob matches; "*" and "?" also match "/".
std::vector<std::string> matching(const std::vector<std::string>& names, const std::string& glob);

// The regular, visible files below a folder (hidden entries skipped, hidden folders not
// entered); empty for a missing or unreadable folder.
std::vector<std::filesystem::path> getFileUrls(const std::filesystem::path& folder);

// Refuses a name from the hub that could leave the repository folder or reach the
// cache's own bookkeeping: absolute, "..", ".", empty segments, NUL, ".cache/...".
void checkRepositoryPath(const std::string& relativePath);
// Refuses a caller's repository id before any URL or folder is built from it: absolute,
// "..", ".", empty segments or NUL (HubClientError::downloadError).
void checkRepositoryId(const std::string& id);

class HubApi {
public:
    using ProgressHandler = std::function<void(const Progress&)>;

    struct FileMetadata {
        std::optional<std::string> commitHash;
        std::optional<std::string> etag;
        std::string location;
        std::optional<std::int64_t> size;
    };

    struct LocalDownloadFileMetadata {
        std::string commitHash;
        std::string etag;
        std::string filename;
        std::chrono::system_clock::time_point timestamp;
    };

    HubApi(std::optional<std::filesystem::path> downloadBase = std::nullopt,
           std::optional<std::string> hubToken = std::nullopt,
           std::optional<std::string> endpoint = std::nullopt, bool useBackgroundSession = false,
           std::optional<bool> useOfflineMode = std::nullopt);

    std::filesystem::path downloadBase;
    std::optional<std::string> hubToken;
    std::string endpoint;
    bool useBackgroundSession = false;
    std::optional<bool> useOfflineMode;
    static constexpr const char* sha256Pattern = "^[0-9a-f]{64}$";
    static constexpr const char* commitHashPattern = "^[0-9a-f]{40}$";

    // The hub used when neither an argument nor HUB_ENDPOINT names one.
    static std::string defaultEndpoint();
    // The client's endpoint when no argument names one: HUB_ENDPOINT when it is set
    // (unchanged, also when empty), else defaultEndpoint(). Read at each call.
    static std::string configuredEndpoint();
    // The first non-empty token of the environment and the token files.
    static std::optional<std::string> hubTokenFromEnv();

    // GET with the hub's status rules; transport failures become downloadError.
    std::pair<std::string, HttpResponse> httpGet(const std::string& url, std::stop_token stop = {}) const;
    // HEAD that follows only relative redirects; statuses 200...399 are answers.
    HttpResponse httpHead(const std::string& url, std::stop_token stop = {}) const;

    std::vector<std::string> getFilenames(const Repo& repo, const std::string& revision = "main",
                                          const std::vector<std::string>& globs = {},
                                          std::stop_token stop = {}) const;

    FileMetadata getFileMetadata(const std::string& url, std::stop_token stop = {}) const;

    static void writeDownloadMetadata(const std::string& commitHash, const std::string& etag,
                                      const std::filesystem::path& metadataPath);
    static std::optional<LocalDownloadFileMetadata> readDownloadMetadata(const std::filesystem::path& metadataPath);
    static std::string computeFileHash(const std::filesystem::path& file);

    // A configuration file as a tree with byte-exact keys. Not JSON: jsonSerialization;
    // not an object at the top: parse; a read error passes unchanged.
    static Config configuration(const std::filesystem::path& fileURL);

    std::filesystem::path snapshot(const Repo& repo, const std::string& revision = "main",
                                   const std::vector<std::string>& globs = {},
                                   const ProgressHandler& progressHandler = {}, std::stop_token stop = {}) const;

    // {downloadBase}/{type}/{owner}/{name}
    std::filesystem::path localRepoLocation(const Repo& repo) const;

private:
    HttpHeaders authorizationHeaders() const;
    std::filesystem::path offlineSnapshot(const Repo& repo, const std::vector<std::string>& globs) const;
};

}  // namespace tarvenic::hub
