// Writes one pinyin syllable (lower-case letters with v for ü, a tone, an erhua flag) as the
// phoneme text of the Kokoro Mandarin voice: the initial's bopomofo letter, one symbol for the
// final (a bopomofo letter, or a Chinese character standing for a compound final), ㄦ for
// erhua and the tone digit. Also names the punctuation allowed between phoneme words.
//
//   MandarinBopomofoMap::encode("zhong", 1, false);   // "ㄓ中1"
//   MandarinBopomofoMap::encode("hua", 1, true);      // "ㄏ穵ㄦ1"
//
// Tables built once; every function is pure and may run on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kestrune::tts {

struct MandarinBopomofoMap {
    static const std::unordered_map<std::string, std::string>& initial();
    static const std::unordered_map<std::string, std::string>& final();
    static const std::unordered_set<std::string>& allowedPunctuation();

    // Nothing for an empty syllable or one whose final has no symbol ("ng", "lü", upper case).
    static std::optional<std::string> encode(std::string_view syllable, int tone, bool erhua);

    // "yi" -> "i", "wu" -> "u", "yuan" -> "van", ...; anything else unchanged.
    static std::string normalizePinyinForLookup(std::string_view syllable);

    // The apical vowel: "i" after z/c/s becomes "ii", after zh/ch/sh/r "iii".
    static void sibilantIFix(const std::string& initial, std::string& final);
};

}  // namespace kestrune::tts
