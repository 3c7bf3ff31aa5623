#include "kestrune/shared/download/file_downloader.hpp"

#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/download_log.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/base/uuid.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

std::mutex& sleepLock() {
    static std::mutex lock;
    return lock;
}

RetryPolicy::Sleep& installedSleep() {
    static RetryPolicy::Sleep sleep;
    return sleep;
}

// The validator file's text, trimmed; nothing when it cannot be read as UTF-8 text.
std::optional<std::string> readValidator(const fs::path& file) {
    try {
        return std::string(platform::unicode::trimmingAscii(platform::readTextFile(file)));
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

std::shared_ptr<const std::exception> httpStatusError(long status) {
    return std::make_shared<DomainError>(std::string(DomainError::httpDomain), status);
}

[[noreturn]] void throwRateLimited(const HttpResponse& response, const std::string& phrase) {
    auto error = DownloadError::rateLimited(static_cast<int>(response.status),
                                            "Rate limited while " + phrase + " (HTTP " +
                                                std::to_string(response.status) + ")");
    if (const auto hint = HubClient::retryAfter(response)) {
        throw RetryPolicy::RetryAfterHint(std::make_exception_ptr(error), *hint);
    }
    throw error;
}

}  // namespace

RetryPolicy::Sleep FileDownloader::setRetrySleep(RetryPolicy::Sleep sleep) {
    std::lock_guard guard(sleepLock());
    auto previous = std::move(installedSleep());
    installedSleep() = std::move(sleep);
    return previous;
}

RetryPolicy::Sleep FileDownloader::retrySleep(std::stop_token stop) {
    std::lock_guard guard(sleepLock());
    if (installedSleep()) return installedSleep();
    return RetryPolicy::cancellableSleep(stop);
}

std::int64_t FileDownloader::fileSize(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

fs::path FileDownloader::validatorFile(const fs::path& partialFile) {
    return fs::path(partialFile.string() + ".etag");
}

void FileDownloader::clearPartialDownload(const fs::path& partialFile) {
    removeQuietly(partialFile);
    removeQuietly(validatorFile(partialFile));
}

std::optional<std::string> FileDownloader::resumeValidator(const HttpResponse& response) {
    if (const auto etag = response.headers.value("ETag"); etag && !etag->starts_with("W/")) return etag;
    if (const auto modified = response.headers.value("Last-Modified")) return modified;
    return std::nullopt;
}

void FileDownloader::validateDownloadedArtifact(const fs::path& file, const HttpResponse* response,
                                                const std::string& path, std::int64_t expectedSize) {
    if (response != nullptr) {
        if (const auto type = response->headers.value("Content-Type")) {
            const std::string lower = platform::unicode::lowercased(*type);
            if (lower.find("text/html") != std::string::npos) {
                throw DownloadError::invalidArtifact(path, "server returned Content-Type: " + lower);
            }
        }
    }
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || size == 0) throw DownloadError::invalidArtifact(path, "empty file");
    if (std::ifstream in{file, std::ios::binary}) {
        std::string head(512, '\0');
        in.read(head.data(), 512);
        head.resize(static_cast<std::size_t>(in.gcount()));
        if (HubClient::looksLikeHTML(head)) {
            throw DownloadError::invalidArtifact(path, "response body begins with HTML markup");
        }
    }
    if (expectedSize >= 1 && static_cast<std::int64_t>(size) != expectedSize) {
        throw DownloadError::invalidArtifact(path, "size mismatch (expected " + std::to_string(expectedSize) +
                                                       " bytes, got " + std::to_string(size) + ")");
    }
}

fs::path FileDownloader::download(const HttpRequest& request, const std::string& path, std::int64_t expectedSize,
                                  const std::optional<fs::path>& partialFile, const BytesCallback& onProgress,
                                  int maxAttempts, double minBackoff, const DownloadConfig& config,
                                  const std::optional<SessionConfiguration>& configuration, std::stop_token stop) {
    const fs::path partial =
        partialFile ? *partialFile : fs::temp_directory_path() / (platform::Uuid::random().toString() + ".partial");
    const fs::path validator = validatorFile(partial);
    return RetryPolicy::withRetry(
        path, maxAttempts, minBackoff, downloadLogger(),
        [&](int attempt) -> fs::path {
            if (HubClient::offlineMode()) throw DownloadError::networkDisabled("download(" + path + ")");
            HttpRequest attemptRequest = request;
            const std::int64_t size = fileSize(partial);
            const auto stored = readValidator(validator);
            std::int64_t resumeOffset = 0;
            if (!stored) {
                if (size > 0) clearPartialDownload(partial);
            } else if (size <= 0) {
                // start fresh
            } else if (stored->empty()) {
                clearPartialDownload(partial);
            } else if (expectedSize >= 1 && size >= expectedSize) {
                try {
                    validateDownloadedArtifact(partial, nullptr, path, expectedSize);
                    removeQuietly(validator);
                    return partial;
                } catch (const DownloadError&) {
                    clearPartialDownload(partial);
                }
            } else {
                attemptRequest.headers.set("Range", "bytes=" + std::to_string(size) + "-");
                attemptRequest.headers.set("If-Range", *stored);
                downloadLogger().info("Resuming " + path + " from byte " + std::to_string(size) + " (attempt " +
                              std::to_string(attempt) + ")");
                resumeOffset = size;
            }
            const auto keepValidator = [&](const HttpResponse& response) {
                if (response.status < 200 || response.status > 299 || response.status == 206) return;
                if (const auto value = resumeValidator(response)) {
                    try {
                        platform::writeFileAtomically(validator, *value, 0644);
                    } catch (const platform::FileError&) {
                    }
                } else {
                    removeQuietly(validator);
                }
            };
            const HttpResponse response =
                streamDownload(attemptRequest, partial, resumeOffset, path, config.minStallBytes, config.stallWindow,
                               configuration, onProgress, keepValidator, stop);
            if (response.status == 429 || response.status == 503) throwRateLimited(response, "downloading " + path);
            if (response.status == 416) {
                clearPartialDownload(partial);
                throw DownloadError::invalidArtifact(path, "server rejected resume range (416)");
            }
            if (response.status < 200 || response.status > 299) {
                throw DownloadError::downloadFailed(path, httpStatusError(response.status));
            }
            try {
                validateDownloadedArtifact(partial, &response, path, expectedSize);
            } catch (const DownloadError&) {
                clearPartialDownload(partial);
                throw;
            }
            removeQuietly(validator);
            return partial;
        },
        retrySleep(stop));
}

FileDownloader::Outcome FileDownloader::ensure(const RemoteFile& file, const std::string& repoId,
                                               const fs::path& destination, const std::string& revision,
                                               bool recoveringBlockedPaths, const DownloadConfig& config,
                                               const std::optional<SessionConfiguration>& configuration,
                                               const BytesCallback& onBytes, std::stop_token stop) {
    if (itemExists(destination)) return Outcome::alreadyPresent;
    const fs::path folder = destination.parent_path();
    if (recoveringBlockedPaths) {
        ModelCache::createDirectoryRobustly(folder);
    } else {
        fs::create_directories(folder);
    }
    if (file.size == 0) {
        std::ofstream created(destination, std::ios::binary | std::ios::trunc);
        if (!created) throw platform::FileError("create", destination, std::error_code(errno, std::generic_category()));
        return Outcome::createdEmpty;
    }
    HttpRequest request;
    request.url = ModelRegistry::resolveModel(repoId, ModelCache::percentEncodedPath(file.path), revision);
    request.timeout = config.timeout;
    HubClient::authorize(request);
    const fs::path partial = fs::path(destination.string() + ".partial");
    const fs::path finished =
        download(request, file.path, file.size, partial, onBytes, 4, 1.0, config, configuration, stop);
    removeQuietly(destination);
    fs::rename(finished, destination);
    return Outcome::downloaded;
}

std::string FileDownloader::fetchData(const std::string& url, const std::string& description, int maxAttempts,
                                      double minBackoff, const std::optional<SessionConfiguration>& configuration,
                                      std::stop_token stop) {
    const std::string operation = "fetchFile(" + description + ")";
    if (HubClient::offlineMode()) throw DownloadError::networkDisabled(operation);
    HttpRequest request;
    request.url = url;
    request.timeout = 1800;
    HubClient::authorize(request);
    const Session owned(configuration ? *configuration : SessionConfiguration{});
    const Session& session = configuration ? owned : HubClient::session();
    return RetryPolicy::withRetry(
        description, maxAttempts, minBackoff, downloadLogger(),
        [&](int) -> std::string {
            if (HubClient::offlineMode()) throw DownloadError::networkDisabled(operation);
            // Configuration files only (model files stream to disk): a body past the limit is
            // refused while it arrives, not held.
            std::string body;
            bool tooLarge = false;
            HttpBodySink sink;
            sink.onBody = [&](const char* data, std::size_t size) {
                if (size > maxFetchedBytes - body.size()) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, size);
                return true;
            };
            HttpResponse response = session.perform(request, sink, stop);
            if (tooLarge) {
                throw DownloadError::downloadFailed(
                    description, std::make_shared<std::runtime_error>("the response is larger than 64 MiB"));
            }
            response.body = std::move(body);
            if (response.status == 0) throw DownloadError::invalidResponse();
            if (response.status == 429 || response.status == 503) throwRateLimited(response, "fetching " + description);
            if (response.status < 200 || response.status > 299) {
                throw DownloadError::downloadFailed(description, httpStatusError(response.status));
            }
            if (const auto type = response.headers.value("Content-Type")) {
                const std::string lower = platform::unicode::lowercased(*type);
                if (lower.find("text/html") != std::string::npos) {
                    throw DownloadError::invalidArtifact(description, "server returned Content-Type: " + lower);
                }
            }
            if (response.body.empty()) throw DownloadError::invalidArtifact(description, "empty file");
            if (HubClient::looksLikeHTML(response.body)) {
                throw DownloadError::invalidArtifact(description, "response body begins with HTML markup");
            }
            return std::move(response.body);
        },
        retrySleep(stop));
}

}  // namespace kestrune
