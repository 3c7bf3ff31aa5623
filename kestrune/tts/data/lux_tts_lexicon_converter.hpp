// Builds the LuxTts grapheme-to-phoneme resources from Debian's CMU dictionary (festlex-cmu),
// reading its lines through CmuLexiconConverter:
//   "luxtts_en_us_lexicon.tsv.zz"  word TAB pronunciation, one line per word and added form
//                                  (CmuLexiconConverter::addedForms), raw DEFLATE
//   "luxtts_en_us_g2p_aux.json"    letter names, homographs from the part-of-speech entries
//                                  (n -> noun, v -> verb, v_p -> past), our flag sets and phrases
// Pronunciations use the LuxTts notation: length marks, written-out diphthongs, "ˈ" before the
// vowel of the main stress (the first stressed syllable, the last where the word's ending or
// beginning takes it: information, understand) and "ˌ" before the others. Output is sorted, so the same
// dictionary always gives the same bytes. Pure.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::tts {

struct LuxTtsLexiconConverter {
    struct Output {
        std::string lexiconText;  // before compression
        nlohmann::json aux;
    };

    // CmuLexiconConverter's tokens of `word` as one LuxTts pronunciation; without a word (a
    // letter's name), the first stressed syllable is the main one.
    static std::string pronunciation(std::string_view word, const std::vector<std::string>& tokens);
    static Output convert(std::istream& dictionary);
};

}  // namespace kestrune::tts
