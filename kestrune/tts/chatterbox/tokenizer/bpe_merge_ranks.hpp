// The merge table of the byte-pair tokenizers of the Chatterbox family.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kestrune::tts {

// Merge priorities: key "left right" (one U+0020 between), lower rank merges first.
using BpeMergeRanks = std::unordered_map<std::string, int64_t>;

}  // namespace kestrune::tts
