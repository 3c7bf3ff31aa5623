// A Latin word inside Chinese text as English says it (App, Linux), from the English lexicon
// alone: a lone letter and short capitals by the English letters' names (B超, GDP); none for a
// word the lexicon lacks, which then keeps its letters' Chinese names. The neural model is never
// asked, so Chinese text needs no download of it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {

// A word's pronunciation as the English lexicon lists it, as written or else by its key; none
// for a word it lacks. Nothing is guessed.
inline std::optional<std::string> englishLexiconPronunciation(const KokoroAneEnglishPhonemizer& english, std::string_view word) {
    auto found = english.caseSensitiveWordToPhonemes.find(std::string(word));
    if (found == english.caseSensitiveWordToPhonemes.end()) {
        found = english.wordToPhonemes.find(KokoroAneEnglishPhonemizer::normalizeKey(word));
        if (found == english.wordToPhonemes.end()) return std::nullopt;
    }
    std::string phonemes;
    for (const std::string& token : found->second) phonemes += token;
    return phonemes;
}

inline std::optional<std::string> englishLexiconReading(const KokoroAneEnglishPhonemizer& english, std::string_view word) {
    if (word.empty()) return std::nullopt;
    const std::string written = word.size() == 1 ? platform::unicode::uppercased(word) : std::string(word);
    const bool capitals =
        written.size() <= 5 && std::all_of(written.begin(), written.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const bool listed = english.caseSensitiveWordToPhonemes.contains(written) ||
                        english.wordToPhonemes.contains(KokoroAneEnglishPhonemizer::normalizeKey(written));
    // Capitals English says as a word (POSIX) need the lexicon; others are spelled.
    if (!listed && !(capitals && !EnglishPronounceableCapitals::saidAsWord(written))) return std::nullopt;
    try {
        return english.phonemize(written, [](const std::string&) { return std::optional<KokoroAneEnglishPhonemizer::Tokens>(); });
    } catch (const KokoroAneError&) {
        return std::nullopt;  // no reading after all
    }
}

}  // namespace kestrune::tts
