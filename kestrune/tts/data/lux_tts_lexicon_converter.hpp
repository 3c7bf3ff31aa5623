// Builds the LuxTts grapheme-to-phoneme resources from Debian's CMU dictionary (festlex-cmu),
// reading its lines through CmuLexiconConverter:
//   "luxtts_en_us_lexicon.tsv.zz"  word TAB pronunciation, one line per word and added form
//                                  (CmuLexiconConverter::addedForms), raw DEFLATE
//   "luxtts_en_us_g2p_aux.json"    letter names, homographs from the part-of-speech entries
//                                  (n -> noun, v -> verb, v_p -> past), our flag sets and phrases
// Pronunciations use the LuxTts notation: length marks, written-out diphthongs, "ˈ" before the
// vowel of the first stressed syllable and "ˌ" before later ones. Output is sorted, so the same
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

    // CmuLexiconConverter's tokens as one LuxTts pronunciation.
    static std::string pronunciation(const std::vector<std::string>& tokens);
    static Output convert(std::istream& dictionary);
};

}  // namespace kestrune::tts
