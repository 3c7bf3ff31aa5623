// The model repository's "unicode_indexer.json": a JSON array of integers whose entry p is the
// symbol id of code point p.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kestrune::tts {

// Throws Supertonic3Error::unicodeIndexerLoadFailed saying what is wrong.
std::vector<int64_t> readSupertonic3UnicodeIndexer(const std::filesystem::path& file);

}  // namespace kestrune::tts
