#include "kestrune/shared/download/model_cache.hpp"

#include <algorithm>
#include <fstream>

#include "kestrune/shared/download/download_log.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/hub/http_client.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);  // follows a link to a folder
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

bool holdsPartialDownload(const fs::path& folder) {
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    if (error) return false;
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error) return false;
        if (walk->path().extension() == ".partial") return true;
    }
    return false;
}

// Whether `path` lies inside `root` (lexically, after normalisation).
bool isInside(const fs::path& path, const fs::path& root) {
    const fs::path normalPath = path.lexically_normal();
    const fs::path normalRoot = root.lexically_normal();
    auto p = normalPath.begin();
    for (auto r = normalRoot.begin(); r != normalRoot.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == normalPath.end() || *p != *r) return false;
    }
    return p != normalPath.end();
}

}  // namespace

bool ModelCache::isSafeRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment == ".." || segment == ".") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string ModelCache::percentEncodedPath(const std::string& path) {
    std::string encoded;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        encoded += tarvenic::hub::percentEncodePathSegment(
            std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        encoded += '/';
        start = slash + 1;
    }
    return encoded;
}

std::vector<std::string> ModelCache::missingModels(const fs::path& folder, const Names& models) {
    std::vector<std::string> missing;
    for (const auto& name : models) {
        if (!itemExists(folder / name)) missing.push_back(name);
    }
    return sorted(std::move(missing));
}

std::vector<std::string> ModelCache::incompleteFiles(const fs::path& folder, const Names& requiredFiles) {
    std::vector<std::string> incomplete;
    for (const auto& name : requiredFiles) {
        const fs::path path = folder / name;
        if (!name.ends_with(".mlmodelc")) {
            if (!itemExists(path)) incomplete.push_back(name);
            continue;
        }
        try {
            validateCompiledModelLayout(path, name);
        } catch (const FileSystemError&) {
            incomplete.push_back(name);
            continue;
        }
        if (holdsPartialDownload(path)) incomplete.push_back(name);
    }
    return sorted(std::move(incomplete));
}

void ModelCache::validateCompiledModelLayout(const fs::path& model, const std::string& name) {
    if (!itemExists(model)) {
        throw FileSystemError(FileSystemError::Kind::noSuchFile, model, "Model file not found: " + name);
    }
    if (!isFolder(model)) {
        throw FileSystemError(FileSystemError::Kind::corruptFile, model, "Model path is not a directory: " + name);
    }
    if (itemExists(model / "coremldata.bin")) return;
    downloadLogger().error("Missing coremldata.bin in " + name);
    throw FileSystemError(FileSystemError::Kind::corruptFile, model / "coremldata.bin",
                          "Missing coremldata.bin in model: " + name);
}

void ModelCache::verifyModelsPresent(const fs::path& folder, const Names& models) {
    const auto missing = missingModels(folder, models);
    if (!missing.empty()) throw DownloadError::modelNotFound(missing.front());
}

std::optional<std::string> ModelCache::cachedRevision(const fs::path& folder) {
    std::string bytes;
    try {
        bytes = platform::readTextFile(folder / revisionMarker);
    } catch (const platform::FileError&) {
        return "main";
    }
    if (platform::unicode::decodeUtf8Lossy(bytes) != bytes) return std::nullopt;
    return std::string(platform::unicode::trimmingAscii(bytes));
}

void ModelCache::prepareForDownload(const fs::path& folder, const std::string& revision) {
    if (cachedRevision(folder) == revision) {
        fs::create_directories(folder);
        return;
    }
    // Only the folder handed in is ever wiped; a link in its place is removed, not followed.
    if (folder.empty() || folder.lexically_normal() == folder.root_path() || folder.filename() == "..") {
        throw platform::FileError("wipe", folder, std::make_error_code(std::errc::invalid_argument));
    }
    if (itemExists(folder)) fs::remove_all(folder);
    fs::create_directories(folder);
    if (revision != "main") platform::writeFileAtomically(folder / revisionMarker, revision + "\n", 0644);
}

void ModelCache::createDirectoryRobustly(const fs::path& folder, const std::optional<fs::path>& within) {
    if (isFolder(folder)) return;
    const fs::path root = within ? *within : MLModelConfigurationUtils::defaultModelsDirectory();
    fs::path prefix = "/";
    const fs::path absolute = fs::absolute(folder);
    for (const auto& component : absolute.relative_path()) {
        if (component.empty()) continue;
        prefix /= component;
        if (!itemExists(prefix)) {
            fs::create_directories(absolute);
            return;
        }
        if (isFolder(prefix)) continue;
        // Stray files are replaced only inside the cache; anywhere else the creation fails.
        if (!isInside(prefix, fs::absolute(root))) {
            throw platform::FileError("create folder", prefix, std::make_error_code(std::errc::not_a_directory));
        }
        downloadLogger().warning("Removing file blocking directory creation: " + prefix.string());
        fs::remove(prefix);
        fs::create_directory(prefix);
    }
}

void ModelCache::purgeCorruptedCache(const fs::path& folder) {
    std::error_code error;
    if (!itemExists(folder)) return;
    fs::remove_all(folder, error);
    if (!error) {
        downloadLogger().info("Successfully deleted corrupted cache at " + folder.string());
        return;
    }
    if (error == std::errc::no_such_file_or_directory) return;
    downloadLogger().warning("Failed to delete cache: " + error.message());
    downloadLogger().info("Will attempt to overwrite during re-download");
}

std::vector<std::string> ModelCache::undersizedFiles(const std::vector<RemoteFile>& remote, const fs::path& folder,
                                                     const std::optional<std::string>& subPath) {
    std::vector<std::string> entries;
    for (const auto& file : remote) {
        if (file.size < 1) continue;
        std::string relative = file.path;
        if (subPath && relative.starts_with(*subPath + "/")) relative = relative.substr(subPath->size() + 1);
        std::error_code error;
        const auto size = fs::file_size(folder / relative, error);
        const std::int64_t local = error ? 0 : static_cast<std::int64_t>(size);
        if (local < file.size) {
            entries.push_back(relative + " (" + std::to_string(local) + "/" + std::to_string(file.size) + " bytes)");
        }
    }
    return sorted(std::move(entries));
}

}  // namespace kestrune
