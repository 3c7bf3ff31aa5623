#include "kestrune/shared/move_into_place.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "kestrune/shared/item_exists.hpp"

namespace kestrune {

namespace fs = std::filesystem;

void moveIntoPlace(const fs::path& from, const fs::path& to) {
    if (itemExists(to)) fs::remove_all(to);
    std::error_code renameError;
    fs::rename(from, to, renameError);
    if (!renameError) return;
    if (renameError != std::errc::cross_device_link) throw fs::filesystem_error("move", from, to, renameError);
    copyIntoPlace(from, to);
}

void copyIntoPlace(const fs::path& from, const fs::path& to) {
    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + to.filename().string() + ".partial-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw fs::filesystem_error("copy", from, to, std::error_code(errno, std::generic_category()));
    const fs::path staging(pattern);
    const fs::path copy = staging / to.filename();
    try {
        fs::copy(from, copy, fs::copy_options::recursive);
        if (itemExists(to)) fs::remove_all(to);  // a folder is never renamed over
        fs::rename(copy, to);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    fs::remove_all(from);
}

}  // namespace kestrune
