#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace quorvane::app {

// The update's network: https only, redirects included, with the system's
// certificate authorities or those in `certificateAuthorities` (a PEM file).
struct UpdateTransfer {
    std::string certificateAuthorities;
    // No update package is larger: a download announced or growing beyond it is refused.
    std::uint64_t maximumDownload = std::uint64_t{2} << 30;  // 2 GiB

    // Bytes received so far and the announced length (0 when unknown).
    using Progress = std::function<void(std::uint64_t received, std::uint64_t expectedLength)>;

    // The whole answer, at most `limit` bytes. Throws UpdateError, also when
    // `stop` is requested before the answer is complete.
    std::string fetch(const std::string& url, std::size_t limit = 4 << 20, std::stop_token stop = {}) const;
    // Writes the answer to `file` (0600), telling `progress` (on this thread)
    // as bytes arrive. `announcedLength` is the length the feed gives (0 when
    // none): no more is read. Throws UpdateError, also when `stop` is requested
    // before the end, and when the feed, the server or the bytes themselves
    // exceed `maximumDownload`; no file is left then.
    void download(const std::string& url, const std::filesystem::path& file, std::stop_token stop = {},
                  const Progress& progress = {}, std::uint64_t announcedLength = 0) const;
};

}  // namespace quorvane::app
