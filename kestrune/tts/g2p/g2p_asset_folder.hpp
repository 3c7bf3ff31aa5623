// Where the neural grapheme-to-phoneme models read their files: <synthesis cache>/Models/kokoro.
#pragma once

#include <filesystem>

#include "kestrune/tts/shared/tts_cache_directory.hpp"  // itemExists

namespace kestrune::tts {

// Creates the cache root when missing (its error propagates), not the sub-folders.
std::filesystem::path g2pAssetFolder();

}  // namespace kestrune::tts
