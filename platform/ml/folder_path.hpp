#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace platform::ml {

// Why a path's links cannot be resolved: "a loop of symbolic links" for a loop, the
// system's reason otherwise.
std::string unresolvedLinkReason(std::error_code error);

// Where a path named inside a model folder leads once its links are resolved.
struct FolderPath {
    enum class Place { inside, outside, unresolved };
    Place place = Place::unresolved;
    std::error_code error;  // why it could not be resolved

    std::string unresolvedReason() const { return unresolvedLinkReason(error); }

    // Resolves `path` and `folder` (the part of each that exists) and places one in the other.
    static FolderPath resolve(const std::filesystem::path& path, const std::filesystem::path& folder);
};

}  // namespace platform::ml
