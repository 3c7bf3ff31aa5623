// Tiny grapheme-to-phoneme model folders in the real compiled format, with decoders whose
// greedy path is known in advance:
//   successor: the choice after token t is next[t] (logits row l = one_hot(next[ids[l]]));
//   echo:      the decoder replays the encoder's input ids after the start token, so the
//              result shows exactly what the encoder was fed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::tts::testing {

// "G2PEncoder.mlmodelc" (input ids as floats) and "G2PDecoder.mlmodelc" in `folder`; an empty
// `next` gives the echo decoder (which reads row l's source through "position_ids" - 1).
void writeG2PModels(const std::filesystem::path& folder, const std::vector<int>& next, int vocabularySize);
void writeG2PVocabulary(const std::filesystem::path& folder, const nlohmann::json& vocabulary);

// The English model the engine tests serve (the process-wide model keeps the first one loaded,
// so every test that loads it uses this one): the echo decoder over a vocabulary reading each
// of h, e, l, o, w, r, d and p as one phoneme (h ɛ l O w ɹ d p); a word of other letters gets none.
void writeEnglishLetterG2P(const std::filesystem::path& folder);

// "MultilingualG2PEncoder.mlmodelc" (input ids as floats, then the end token 1) and
// "MultilingualG2PDecoder.mlmodelc"; an empty `next` gives the echo decoder.
void writeMultilingualG2PModels(const std::filesystem::path& folder, const std::vector<int>& next,
                                int vocabularySize);

// A successor table of `size` entries, all pointing at `fallback`, with the given links.
std::vector<int> successorTable(int size, int fallback, const std::vector<std::pair<int, int>>& links);

// A case of the successor decoder: its links and the phonemes it must give (none: it fails).
struct G2PChainCase {
    const char* name;
    std::vector<std::pair<int, int>> links;
    std::optional<std::vector<std::string>> phonemes;
};

}  // namespace kestrune::tts::testing
