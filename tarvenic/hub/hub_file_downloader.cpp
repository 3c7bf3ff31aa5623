#include "tarvenic/hub/hub_file_downloader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <system_error>

#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/hub/downloader.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kChunkSize = 10485760;
constexpr double kTransferTimeout = 10;
constexpr int kRetries = 5;

bool wholeMatch(const std::string& text, const char* pattern) {
    try {
        return std::regex_search(text, std::regex(pattern));
    } catch (const std::regex_error&) {
        return false;
    }
}

// The tag becomes part of the partial file's name.
void checkEntityTag(const std::string& etag) {
    if (etag.find('/') != std::string::npos || etag.find('\0') != std::string::npos) {
        throw EnvironmentError::invalidMetadataError("Refusing the entity tag \"" + etag +
                                                     "\": it cannot be part of a file name");
    }
}

}  // namespace

std::string HubFileDownloader::source() const {
    std::string url = endpoint.value_or(HubApi::configuredEndpoint());
    if (repo.type == RepoType::datasets) url = appendingPathComponent(url, "datasets");
    if (repo.type == RepoType::spaces) url = appendingPathComponent(url, "spaces");
    url = appendingPath(url, repo.id);
    url = appendingPathComponent(url, "resolve");
    url = appendingPathComponent(url, revision);
    return appendingPath(url, relativeFilename);
}

fs::path HubFileDownloader::download(const ProgressHandler& progressHandler, std::stop_token stop) const {
    checkRepositoryId(repo.id);
    checkRepositoryPath(relativeFilename);
    const std::string url = source();
    if (!isHttpUrl(url)) throw HubClientError::downloadError("unsupported URL: \"" + url + "\"");
    const fs::path destination = repoDestination / relativeFilename;
    const fs::path metadataPath = repoMetadataDestination / (relativeFilename + ".metadata");

    const auto localMetadata = HubApi::readDownloadMetadata(metadataPath);
    const HubApi::FileMetadata remote = hub.getFileMetadata(url, stop);

    const std::string remoteCommitText = remote.commitHash.value_or("");
    if (wholeMatch(remoteCommitText, HubApi::commitHashPattern) && itemExists(destination) && localMetadata &&
        localMetadata->commitHash == remoteCommitText) {
        return destination;
    }

    if (!remote.commitHash || !remote.etag || !remote.size || remote.location.empty()) {
        throw EnvironmentError::invalidMetadataError("File metadata must have been retrieved from server");
    }
    const std::string& remoteCommit = *remote.commitHash;
    const std::string& remoteEtag = *remote.etag;
    checkEntityTag(remoteEtag);

    if (itemExists(destination)) {
        if (localMetadata && localMetadata->etag == remoteEtag) {
            HubApi::writeDownloadMetadata(remoteCommit, remoteEtag, metadataPath);
            return destination;
        }
        if (wholeMatch(remoteEtag, HubApi::sha256Pattern) && HubApi::computeFileHash(destination) == remoteEtag) {
            HubApi::writeDownloadMetadata(remoteCommit, remoteEtag, metadataPath);
            return destination;
        }
    }

    const fs::path incompleteDestination = repoMetadataDestination / (relativeFilename + "." + remoteEtag + ".incomplete");
    prepareCacheDestination(incompleteDestination);

    const auto downloader = Downloader::make(destination, incompleteDestination, backgroundSession, kChunkSize);
    const auto states = downloader->download(url, hubToken, std::nullopt, remote.size, kTransferTimeout, kRetries);
    {
        std::stop_callback onStop(stop, [&downloader] { downloader->cancel(); });
        for (;;) {
            const Downloader::DownloadState state = states->next();
            using Kind = Downloader::DownloadState::Kind;
            if (state.kind == Kind::downloading) {
                if (progressHandler) progressHandler(state.fraction, state.speed);
            } else if (state.kind == Kind::completed) {
                break;
            } else if (state.kind == Kind::failed) {
                std::rethrow_exception(state.error);
            }
        }
    }
    HubApi::writeDownloadMetadata(remoteCommit, remoteEtag, metadataPath);
    return destination;
}

void HubFileDownloader::prepareCacheDestination(const fs::path& incompleteDestination) {
    fs::create_directories(incompleteDestination.parent_path());
    if (itemExists(incompleteDestination)) return;
    const int fd = ::open(incompleteDestination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "create " + incompleteDestination.string());
    ::close(fd);
}

}  // namespace tarvenic::hub
