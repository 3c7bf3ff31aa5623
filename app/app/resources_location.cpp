#include "app/app/resources_location.hpp"

#include <system_error>
#include <vector>

namespace quorvane::app {

ResourcesLocation ResourcesLocation::ofThisBuild() {
    return {QUORVANE_RESOURCES_DIR, QUORVANE_INSTALL_PREFIX, QUORVANE_INSTALL_BINDIR, QUORVANE_INSTALLED_RESOURCES};
}

std::filesystem::path ResourcesLocation::folderFor(const std::filesystem::path& executable) const {
    if (!configured.empty()) return configured;
    const auto prefix = installedPrefix(executable);
    return prefix.empty() ? installPrefix / resources : prefix / resources;
}

std::filesystem::path ResourcesLocation::installedPrefix(const std::filesystem::path& executable) const {
    std::filesystem::path prefix = executable.lexically_normal().parent_path();
    std::vector<std::filesystem::path> parts(programFolder.begin(), programFolder.end());
    if (parts.empty()) return {};
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (prefix.filename() != *part || prefix == prefix.root_path()) return {};
        prefix = prefix.parent_path();
    }
    return prefix;
}

std::filesystem::path ResourcesLocation::folder() const {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return folderFor(error ? std::filesystem::path() : executable);
}

}  // namespace quorvane::app
