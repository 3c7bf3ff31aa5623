#include "kestrune/tts/g2p/g2p_asset_folder.hpp"

#include "kestrune/tts/shared/tts_cache_directory.hpp"

namespace kestrune::tts {

std::filesystem::path g2pAssetFolder() { return TtsCacheDirectory::ensure() / "Models" / "kokoro"; }

bool itemExists(const std::filesystem::path& path) {
    std::error_code probe;
    return std::filesystem::exists(std::filesystem::symlink_status(path, probe));
}

}  // namespace kestrune::tts
