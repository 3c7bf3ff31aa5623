// Brings one file of a model repository into the cache: streamed into "<file>.partial", resumed
// from there with "Range" and "If-Range" (the validator kept in "<file>.partial.etag"), retried,
// checked, then moved into place. Also fetches small files into memory.
//
//   auto outcome = kestrune::FileDownloader::ensure(file, repo.remotePath(), destination, "main",
//       false, kestrune::DownloadConfig::defaultConfig(), std::nullopt, onBytes, stopToken);
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/hub_client.hpp"
#include "kestrune/shared/download/hub_tree_lister.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/retry_policy.hpp"

namespace kestrune {

class FileDownloader {
public:
    enum class Outcome { alreadyPresent, createdEmpty, downloaded };

    // Bytes written so far (the resumed prefix included) and the expected total, -1 if unknown.
    using BytesCallback = std::function<void(std::int64_t written, std::int64_t expectedTotal)>;
    using ResponseCallback = std::function<void(const HttpResponse&)>;

    // The wait between attempts; by default a sleep that the stop token cuts short. Tests
    // install one that only records. Returns the previous one (empty: the default).
    static RetryPolicy::Sleep setRetrySleep(RetryPolicy::Sleep sleep);
    static RetryPolicy::Sleep retrySleep(std::stop_token stop);

    static Outcome ensure(const RemoteFile& file, const std::string& repoId, const std::filesystem::path& destination,
                          const std::string& revision, bool recoveringBlockedPaths, const DownloadConfig& config,
                          const std::optional<SessionConfiguration>& configuration = std::nullopt,
                          const BytesCallback& onBytes = {}, std::stop_token stop = {});

    // Returns the complete partial file. `expectedSize` below 1 turns the size checks off.
    static std::filesystem::path download(const HttpRequest& request, const std::string& path,
                                          std::int64_t expectedSize,
                                          const std::optional<std::filesystem::path>& partialFile,
                                          const BytesCallback& onProgress, int maxAttempts, double minBackoff,
                                          const DownloadConfig& config,
                                          const std::optional<SessionConfiguration>& configuration = std::nullopt,
                                          std::stop_token stop = {});

    // The body of a small file (configuration), at most maxFetchedBytes: a larger one fails
    // with DownloadError::downloadFailed, without retry.
    static constexpr std::size_t maxFetchedBytes = std::size_t(64) << 20;
    static std::string fetchData(const std::string& url, const std::string& description, int maxAttempts,
                                 double minBackoff, const std::optional<SessionConfiguration>& configuration = std::nullopt,
                                 std::stop_token stop = {});

    // Throws DownloadError::invalidArtifact: HTML content type, empty file, HTML body, wrong size.
    static void validateDownloadedArtifact(const std::filesystem::path& file, const HttpResponse* response,
                                           const std::string& path, std::int64_t expectedSize);

    // One request streamed into `destination`: appended for 206, rewritten for any other
    // success, untouched for error statuses (their response is returned). A transfer that
    // gets fewer than `minStallBytes` in a `stallWindow` fails with DownloadError::stalled.
    static HttpResponse streamDownload(const HttpRequest& request, const std::filesystem::path& destination,
                                       std::int64_t resumeOffset, const std::string& path,
                                       std::int64_t minStallBytes, double stallWindow,
                                       const std::optional<SessionConfiguration>& configuration,
                                       const BytesCallback& onProgress, const ResponseCallback& onResponse,
                                       std::stop_token stop = {});

    static std::int64_t fileSize(const std::filesystem::path& file);
    static void clearPartialDownload(const std::filesystem::path& partialFile);
    // The strong "ETag", else "Last-Modified", else nothing.
    static std::optional<std::string> resumeValidator(const HttpResponse& response);
    static std::filesystem::path validatorFile(const std::filesystem::path& partialFile);
};

}  // namespace kestrune
