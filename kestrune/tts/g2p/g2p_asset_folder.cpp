#include "kestrune/tts/g2p/g2p_asset_folder.hpp"

#include "kestrune/tts/shared/tts_cache_directory.hpp"

namespace kestrune::tts {

std::filesystem::path g2pAssetFolder() { return TtsCacheDirectory::ensure() / "Models" / "kokoro"; }

}  // namespace kestrune::tts
