// The presence check of the model caches and downloads.
#pragma once

#include <filesystem>
#include <system_error>

namespace kestrune {

// True when anything (file, folder, link, even a dangling one) is at the path; a path that
// cannot be examined counts as absent.
inline bool itemExists(const std::filesystem::path& path) {
    std::error_code probe;
    return std::filesystem::exists(std::filesystem::symlink_status(path, probe));
}

}  // namespace kestrune
