#include "kestrune/tts/shared/tts_cache_directory.hpp"

#include "kestrune/shared/item_exists.hpp"
#include "platform/base/xdg_folders.hpp"

namespace kestrune::tts {

namespace {

std::filesystem::path ensureFolder(std::filesystem::path folder) {
    if (!itemExists(folder)) std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

std::filesystem::path TtsCacheDirectory::ensure() {
    return ensureFolder(platform::xdg::homeFolder() / ".cache" / "kestrune");
}

std::filesystem::path defaultCacheRoot() { return ensureFolder(TtsCacheDirectory::ensure() / "Models"); }

}  // namespace kestrune::tts
