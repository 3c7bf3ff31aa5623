// Turns word pronunciations from eSpeak NG's French voice (IPA, one word at a time) into the
// Kokoro French notation of "fr_lexicon_cache.json": ʁ, ɡ (U+0261), nasal vowels as base vowel
// plus U+0303, "ˈ"/"ˌ" right before the stressed vowel, NFC, one token per scalar. Lower-case
// words go to "lower", capitalised words of the list to "caseSensitive", and "hAspire" is our own
// closed list of words beginning with an h aspiré, with the plural and feminine forms of them the
// list holds. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::tts {

struct FrenchLexiconConverter {
    // The tokens of one pronunciation; none when it holds a symbol outside the notation or no vowel.
    static std::optional<std::vector<std::string>> tokens(std::string_view espeakIpa);
    // (word, eSpeak IPA) pairs to the lexicon document, keys sorted.
    static nlohmann::json lexiconDocument(const std::vector<std::pair<std::string, std::string>>& pronunciations);
    static const std::vector<std::string>& hAspireWords();
    // Every scalar the notation allows.
    static const std::u32string& symbols();
};

}  // namespace kestrune::tts
