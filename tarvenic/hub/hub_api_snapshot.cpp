// Snapshots of a repository: downloaded one file after another online, verified from
// the cache offline.
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <mutex>
#include <regex>
#include <tuple>

#include "tarvenic/hub/hub_api.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/hub/hub_file_downloader.hpp"
#include "tarvenic/hub/network_monitor.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;

namespace {

// Files whose content this process has already checked against their digest, so a
// large weight file is hashed once per process, not on every offline snapshot.
class VerifiedFiles {
public:
    using Key = std::tuple<std::string, std::uintmax_t, std::int64_t, std::string>;

    static std::optional<Key> keyFor(const fs::path& file, const std::string& etag) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) return std::nullopt;
        const std::int64_t modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        return Key{file.string(), static_cast<std::uintmax_t>(info.st_size), modified, etag};
    }
    bool contains(const Key& key) {
        std::lock_guard guard(lock_);
        return keys_.count(key) > 0;
    }
    void insert(const Key& key) {
        std::lock_guard guard(lock_);
        keys_[key] = true;
    }

private:
    std::mutex lock_;
    std::map<Key, bool> keys_;
};

VerifiedFiles& verifiedFiles() {
    static VerifiedFiles files;
    return files;
}

bool isSha256(const std::string& tag) {
    try {
        return std::regex_search(tag, std::regex(HubApi::sha256Pattern));
    } catch (const std::regex_error&) {
        return false;
    }
}

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

fs::path HubApi::snapshot(const Repo& repo, const std::string& revision, const std::vector<std::string>& globs,
                          const ProgressHandler& progressHandler, std::stop_token stop) const {
    const fs::path repoDestination = localRepoLocation(repo);
    const fs::path repoMetadataDestination = repoDestination / ".cache" / "modelhub" / "download";

    const bool monitorSaysOffline = NetworkMonitor::shared().state().shouldUseOfflineMode();
    const bool offline = useOfflineMode.value_or(monitorSaysOffline);
    if (offline) return offlineSnapshot(repo, globs);

    const std::vector<std::string> names = getFilenames(repo, revision, globs, stop);
    // Every name is checked before anything is written.
    for (const auto& name : names) checkRepositoryPath(name);

    auto overall = std::make_shared<Progress>(static_cast<std::int64_t>(names.size()));
    const auto report = [&] {
        if (progressHandler) progressHandler(*overall);
    };
    for (const auto& name : names) {
        auto fileProgress = std::make_shared<Progress>(100);
        overall->addChild(fileProgress, 1);
        HubFileDownloader downloader{*this,           repo,     revision, repoDestination, repoMetadataDestination,
                                     name,            hubToken, endpoint, useBackgroundSession};
        downloader.download(
            [&](double fraction, std::optional<double> speed) {
                const double units = fraction * 100.0;
                fileProgress->setCompletedUnitCount(std::isfinite(units) ? static_cast<std::int64_t>(units) : 0);
                if (speed) {
                    fileProgress->setThroughput(*speed);
                    overall->setThroughput(*speed);
                }
                report();
            },
            stop);
        // A cancelled snapshot must not look complete to its caller.
        if (stop.stop_requested()) throw CancellationError();
        fileProgress->setCompletedUnitCount(100);
    }
    report();
    return repoDestination;
}

fs::path HubApi::offlineSnapshot(const Repo& repo, const std::vector<std::string>& globs) const {
    const fs::path repoDestination = localRepoLocation(repo);
    const fs::path repoMetadataDestination = repoDestination / ".cache" / "modelhub" / "download";

    std::error_code error;
    if (!itemExists(repoDestination)) throw EnvironmentError::offlineModeError("Repository not available locally");
    const std::string repoPath = withTrailingSlash(fs::canonical(repoDestination).string());

    const std::vector<fs::path> files = getFileUrls(repoDestination);
    if (files.empty()) throw EnvironmentError::offlineModeError("No files available locally for this repository");

    struct LocalFile {
        fs::path url;
        std::string resolved;
        std::string relative;
    };
    std::vector<LocalFile> kept;
    for (const auto& file : files) {
        std::string resolved = fs::weakly_canonical(file, error).string();
        if (error) resolved = file.string();
        const bool inside = resolved.rfind(repoPath, 0) == 0;
        std::string relative = inside ? resolved.substr(repoPath.size()) : std::string();
        if (!globs.empty()) {
            if (!inside) continue;
            bool matched = false;
            for (const auto& glob : globs) {
                if (!matching({relative}, glob).empty()) {
                    matched = true;
                    break;
                }
            }
            if (!matched) continue;
        }
        kept.push_back({file, std::move(resolved), std::move(relative)});
    }
    if (kept.empty()) {
        throw EnvironmentError::offlineModeError("No files matching the requested patterns are available locally");
    }

    for (const auto& file : kept) {
        const std::string name = file.url.filename().string();
        if (file.resolved.rfind(repoPath, 0) != 0) {
            throw EnvironmentError::offlineModeError("Metadata not available for " + name);
        }
        const auto metadata = readDownloadMetadata(repoMetadataDestination / (file.relative + ".metadata"));
        if (!metadata) throw EnvironmentError::offlineModeError("Metadata not available for " + name);
        if (!isSha256(metadata->etag)) continue;

        const auto key = VerifiedFiles::keyFor(file.resolved, metadata->etag);
        if (key && verifiedFiles().contains(*key)) continue;
        if (computeFileHash(file.url) != metadata->etag) {
            throw EnvironmentError::fileIntegrityError("Hash mismatch for " + name);
        }
        if (key) verifiedFiles().insert(*key);
    }
    return repoDestination;
}

}  // namespace tarvenic::hub
