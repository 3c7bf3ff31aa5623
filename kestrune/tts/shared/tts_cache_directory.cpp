#include "kestrune/tts/shared/tts_cache_directory.hpp"

#include "platform/base/xdg_folders.hpp"

namespace kestrune::tts {

std::filesystem::path TtsCacheDirectory::ensure() {
    const std::filesystem::path root = platform::xdg::homeFolder() / ".cache" / "kestrune";
    std::error_code probe;
    if (!std::filesystem::exists(std::filesystem::symlink_status(root, probe))) {
        std::filesystem::create_directories(root);
    }
    return root;
}

}  // namespace kestrune::tts
