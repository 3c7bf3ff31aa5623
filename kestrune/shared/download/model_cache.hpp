// Checks and repairs of one repository's cache folder: missing and incomplete model files, the
// compiled-model layout, the revision marker ".kestrune-revision", folders blocked by stray
// files, purging a damaged folder and comparing local sizes with the hub's.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kestrune/shared/download/remote_file.hpp"

namespace kestrune {

class ModelCache {
public:
    using Names = std::set<std::string>;

    // A file-system failure of the layout check: no such file, or a corrupt (misshapen) model.
    class FileSystemError : public std::runtime_error {
    public:
        enum class Kind { noSuchFile, corruptFile };
        FileSystemError(Kind kind, std::filesystem::path path, const std::string& description)
            : std::runtime_error(description), kind_(kind), path_(std::move(path)) {}
        Kind kind() const { return kind_; }
        const std::filesystem::path& path() const { return path_; }

    private:
        Kind kind_;
        std::filesystem::path path_;
    };

    static constexpr const char* revisionMarker = ".kestrune-revision";

    static std::vector<std::string> missingModels(const std::filesystem::path& folder, const Names& models);
    static std::vector<std::string> incompleteFiles(const std::filesystem::path& folder, const Names& requiredFiles);
    static void validateCompiledModelLayout(const std::filesystem::path& model, const std::string& name);
    // Throws DownloadError::modelNotFound with the first missing name.
    static void verifyModelsPresent(const std::filesystem::path& folder, const Names& models);

    // Empties the folder once when its marker names another revision; stamps non-"main" ones.
    static void prepareForDownload(const std::filesystem::path& folder, const std::string& revision);
    // The revision a folder was filled from: "main" without a readable marker, nothing when the
    // marker is not UTF-8 (it then matches no revision).
    static std::optional<std::string> cachedRevision(const std::filesystem::path& folder);

    // Creates the folder, replacing plain files that block the path. Only files inside
    // `within` (by default the package's models folder) are ever removed; a blocking file
    // anywhere else fails the call.
    static void createDirectoryRobustly(const std::filesystem::path& folder,
                                        const std::optional<std::filesystem::path>& within = std::nullopt);
    static void purgeCorruptedCache(const std::filesystem::path& folder);

    // "<relative path> (<local>/<listed> bytes)" for each local file smaller than listed.
    static std::vector<std::string> undersizedFiles(const std::vector<RemoteFile>& remote,
                                                    const std::filesystem::path& folder,
                                                    const std::optional<std::string>& subPath);

    // A repository path that stays inside its folder: relative, no "." or ".." segment, no NUL.
    static bool isSafeRelativePath(const std::string& path);
    // Each path segment percent-encoded for a URL path; "/" kept.
    static std::string percentEncodedPath(const std::string& path);
};

}  // namespace kestrune
