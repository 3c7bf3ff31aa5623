// Where the neural grapheme-to-phoneme models read their files: <synthesis cache>/Models/kokoro.
#pragma once

#include <filesystem>

namespace kestrune::tts {

// Creates the cache root when missing (its error propagates), not the sub-folders.
std::filesystem::path g2pAssetFolder();
// True when anything (file, folder, link) is at the path.
bool itemExists(const std::filesystem::path& path);

}  // namespace kestrune::tts
