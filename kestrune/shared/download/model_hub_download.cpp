// The repository download and the sub-folder download.
#include <algorithm>
#include <fstream>
#include <atomic>
#include <mutex>
#include <thread>

#include "kestrune/shared/download/concurrent_progress.hpp"
#include "kestrune/shared/download/file_downloader.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/download/progress_reporter.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A session made from the caller's configuration belongs to the call and ends with it.
struct ListingSession {
    explicit ListingSession(const std::optional<SessionConfiguration>& configuration) {
        if (configuration) owned = std::make_unique<Session>(*configuration);
    }
    ~ListingSession() {
        if (owned) owned->invalidate();
    }
    const Session& get() const { return owned ? *owned : HubClient::session(); }
    std::unique_ptr<Session> owned;
};

}  // namespace

void ModelHub::download(Repo repo, const fs::path& to, const std::optional<std::string>& variant,
                        const Names& additionalModelNames, const DownloadConfig& config,
                        const DownloadProgressHandler& progressHandler,
                        const std::optional<SessionConfiguration>& configuration, std::stop_token stop) {
    if (offlineMode()) throw DownloadError::networkDisabled("Download(" + repo.folderName() + ")");
    logger().info("Downloading " + repo.folderName() + " from the model hub...");
    const ListingSession session(configuration);
    const fs::path repoFolder = to / repo.folderName();
    const std::string revision = ModelRegistry::mapRevision(repo.remotePath(), repo.revision());
    Names required = ModelNames::getRequiredModelNames(repo, variant);
    required.insert(additionalModelNames.begin(), additionalModelNames.end());
    const auto subPath = repo.subPath();

    std::vector<std::string> patterns;
    for (const auto& name : required) patterns.push_back(subPath ? *subPath + "/" + name + "/" : name + "/");
    const auto include = repoIncludeRule(subPath, patterns);
    if (progressHandler) progressHandler({0.0, DownloadPhase::listing()});

    const auto fetch = HubTreeLister::fetch(session.get(), stop);
    std::vector<RemoteFile> files =
        HubTreeLister::listTree(repo.remotePath(), revision, subPath.value_or(""), include, fetch);

    if (subPath) {
        std::set<std::string> listedNames;
        for (const auto& file : files) listedNames.insert(lastComponent(file.path));
        std::set<std::string> missingNames;
        for (const auto& name : required) {
            if (name.ends_with(".mlmodelc") || name.ends_with(".mlpackage")) continue;
            if (!listedNames.contains(lastComponent(name))) missingNames.insert(lastComponent(name));
        }
        if (!missingNames.empty()) {
            auto atRoot = HubTreeLister::listTree(
                repo.remotePath(), revision, "",
                [&](const std::string& path, bool isDirectory) {
                    return !isDirectory && missingNames.contains(lastComponent(path));
                },
                fetch);
            files.insert(files.end(), atRoot.begin(), atRoot.end());
        }
    }

    ModelCache::prepareForDownload(repoFolder, revision);
    logger().info("Found " + std::to_string(files.size()) + " files to download");

    std::int64_t totalBytes = 0;
    for (const auto& file : files) totalBytes += std::max<std::int64_t>(file.size, 0);
    std::int64_t completedBytes = 0;
    const ProgressReporter reporter{progressHandler, 0.5};
    const int n = static_cast<int>(files.size());
    for (int i = 0; i < n; ++i) {
        const RemoteFile& file = files[static_cast<std::size_t>(i)];
        const std::string relative = subPath && file.path.starts_with(*subPath + "/")
                                         ? file.path.substr(subPath->size() + 1)
                                         : file.path;
        const fs::path destination = repoFolder / relative;
        const auto live = reporter.liveBytesCallback(completedBytes, totalBytes, i, n);
        std::error_code error;
        if (itemExists(destination)) {
            completedBytes += std::max<std::int64_t>(file.size, 0);
            continue;
        }
        ModelCache::createDirectoryRobustly(destination.parent_path(), repoFolder);
        if (file.size == 0) {
            if (!std::ofstream(destination, std::ios::binary | std::ios::trunc)) {
                throw platform::FileError("create", destination, std::make_error_code(std::errc::io_error));
            }
            continue;
        }
        HttpRequest request;
        request.url = ModelRegistry::resolveModel(repo.remotePath(), ModelCache::percentEncodedPath(file.path), revision);
        request.timeout = config.timeout;
        HubClient::authorize(request);
        const fs::path finished =
            FileDownloader::download(request, file.path, file.size, fs::path(destination.string() + ".partial"), live,
                                     4, 1.0, config, configuration, stop);
        fs::remove(destination, error);
        fs::rename(finished, destination);
        completedBytes += std::max<std::int64_t>(file.size, 0);
        if ((i + 1) % 10 == 0 || i == n - 1) {
            logger().info("Downloaded " + std::to_string(i + 1) + "/" + std::to_string(n) + " files");
        }
        reporter.reportCompleted(completedBytes, totalBytes, i + 1, n);
    }
    ModelCache::verifyModelsPresent(repoFolder, required);
    logger().info("Downloaded all required models for " + repo.folderName());
}

void ModelHub::download(Repo repo, const std::string& subdirectory, const fs::path& to, const DownloadConfig& config,
                        const DownloadProgressHandler& progressHandler, const ShouldSkip& shouldSkip,
                        const std::optional<SessionConfiguration>& configuration, std::stop_token stop) {
    const std::string operation = "download(" + repo.folderName() + "/" + subdirectory + ")";
    if (offlineMode()) throw DownloadError::networkDisabled(operation);
    // The folder to prepare (and perhaps wipe) must lie inside the one the caller handed in.
    if (!subdirectory.empty() && !ModelCache::isSafeRelativePath(subdirectory)) {
        throw DownloadError::modelNotFound(subdirectory);
    }
    const ListingSession session(configuration);
    if (progressHandler) progressHandler({0.0, DownloadPhase::listing()});
    const std::string revision = ModelRegistry::mapRevision(repo.remotePath(), repo.revision());
    const auto files = HubTreeLister::listTree(
        repo.remotePath(), revision, subdirectory,
        [&](const std::string& path, bool) { return !shouldSkip || !shouldSkip(path); },
        HubTreeLister::fetch(session.get(), stop));
    ModelCache::prepareForDownload(subdirectory.empty() ? to : to / subdirectory, revision);
    logger().info("Found " + std::to_string(files.size()) + " files in " + subdirectory);

    const int n = static_cast<int>(files.size());
    std::int64_t totalBytes = 0;
    for (const auto& file : files) totalBytes += std::max<std::int64_t>(file.size, 0);
    if (progressHandler) progressHandler({n == 0 ? 1.0 : 0.0, DownloadPhase::downloading(0, n)});
    const auto progress = ConcurrentProgress::make(ProgressReporter{progressHandler, 1.0}, totalBytes, n);

    const int window = config.maxConcurrentFiles < 1 ? std::min(1, n) : std::min(config.maxConcurrentFiles, n);
    std::atomic<int> next{0};
    std::stop_source group;
    std::stop_callback onCaller(stop, [&] { group.request_stop(); });
    std::mutex failureLock;
    std::exception_ptr firstFailure;
    std::mutex logLock;
    int completedCount = 0;

    const auto work = [&] {
        for (;;) {
            if (group.stop_requested()) return;
            const int i = next.fetch_add(1);
            if (i >= n) return;
            const RemoteFile& file = files[static_cast<std::size_t>(i)];
            try {
                ProgressReporter::LiveBytes live;
                if (file.size >= 1 && progressHandler) live = progress->liveBytesCallback(i);
                const auto outcome = FileDownloader::ensure(file, repo.remotePath(), to / file.path, revision, false,
                                                            config, configuration, live, group.get_token());
                progress->fileCompleted(i, file.size);
                std::lock_guard guard(logLock);
                completedCount += 1;
                if (outcome != FileDownloader::Outcome::alreadyPresent && (completedCount % 5 == 0 || completedCount == n)) {
                    logger().info("Downloaded " + std::to_string(completedCount) + "/" + std::to_string(n) + " " +
                                  subdirectory + " files");
                }
            } catch (...) {
                {
                    std::lock_guard guard(failureLock);
                    if (!firstFailure) firstFailure = std::current_exception();
                }
                group.request_stop();
                return;
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        for (int w = 0; w < window; ++w) workers.emplace_back(work);
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (stop.stop_requested()) throw CancellationError();
    logger().info("Downloaded " + subdirectory + " from " + repo.folderName());
}

}  // namespace kestrune
