#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorvane::app {

// The update's network: https only, redirects included, with the system's
// certificate authorities or those in `certificateAuthorities` (a PEM file).
struct UpdateTransfer {
    std::string certificateAuthorities;

    // The whole answer, at most `limit` bytes. Throws UpdateError.
    std::string fetch(const std::string& url, std::size_t limit = 4 << 20) const;
    // Writes the answer to `file` (0600). Throws UpdateError; no file is left then.
    void download(const std::string& url, const std::filesystem::path& file) const;
};

}  // namespace quorvane::app
