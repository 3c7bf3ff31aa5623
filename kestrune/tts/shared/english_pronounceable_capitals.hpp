// Whether a word in capitals that no lexicon holds is said as a word (COBOL, FEMA, DARPA) or
// spelled letter by letter (HTML, HTTP, IEEE), as a listener expects: a word when its letters
// make syllables English allows (a vowel, no run of three vowels nor an unusual pair, a beginning
// and an end that English words have, at most two consonants between vowels but a cluster that
// begins words), and it is no initialism said by its letters though it could be a word (ACLU,
// UCLA). Words of three letters or fewer are always spelled. Header-only, for the front ends that
// do not link the synthesis library; pure.
//
//   EnglishPronounceableCapitals::saidAsWord("COBOL");  // true
//   EnglishPronounceableCapitals::saidAsWord("HTML");   // false
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "kestrune/tts/shared/english_initialisms.hpp"

namespace kestrune::tts {

struct EnglishPronounceableCapitals {
    static bool saidAsWord(std::string_view word) {
        if (word.size() < 4 || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            return false;
        if (EnglishInitialisms::saidAsWords().contains(word)) return true;
        if (spelledInitialisms().contains(word)) return false;
        return makesSyllables(word);
    }

    // Whether capitals of any length make syllables English allows (CAB, not USB or CPU).
    static bool makesSyllables(std::string_view word) {
        if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            return false;
        // The word as runs of consonants and of vowels; Y is a vowel but before a vowel.
        const auto vowelAt = [&](std::size_t k) {
            const char c = word[k];
            if (c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U') return true;
            if (c != 'Y') return false;
            return k + 1 == word.size() || std::string_view("AEIOU").find(word[k + 1]) == std::string_view::npos;
        };
        std::string cluster;
        bool vowelSeen = false;
        std::size_t vowelRun = 0;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (vowelAt(k)) {
                if (++vowelRun > 2 || (vowelRun == 2 && !pairs().contains(word.substr(k - 1, 2)))) return false;
                if (!vowelSeen) {
                    if (!beginsWords(cluster)) return false;
                } else if (!cluster.empty() && cluster.size() > 2 &&
                           !(cluster.size() == 3 && starts().contains(cluster.substr(1)))) {
                    return false;
                }
                vowelSeen = true;
                cluster.clear();
            } else {
                vowelRun = 0;
                cluster += word[k];
            }
        }
        return vowelSeen && (cluster.size() <= 1 || ends().contains(cluster));
    }

    // Whether consonants in capitals can begin an English word: none, one (X aside), or a
    // cluster such as "STR" ("CG" and "KP" cannot).
    static bool beginsWords(std::string_view consonants) {
        return (consonants.size() <= 1 && consonants != "X") || starts().contains(consonants);
    }

private:
    using Clusters = std::set<std::string, std::less<>>;

    // Initialisms whose letters could be said as a word but are not.
    static const Clusters& spelledInitialisms() {
        static const Clusters words = {"AARP", "ACLU", "ACPI", "EMEA", "NYSE", "OBGYN", "UCLA", "UEFI", "USAF", "USDA"};
        return words;
    }

    // Two vowels that English writes together (NOAA's OA, not AOSP's AO).
    static const Clusters& pairs() {
        static const Clusters clusters = {"AI", "AU", "AY", "EA", "EE", "EI", "EU", "EY", "IA", "IE", "IO",
                                          "IU", "OA", "OE", "OI", "OO", "OU", "OY", "UA", "UE", "UI", "UO", "UY"};
        return clusters;
    }

    // Consonants that begin English words, and those that end them.
    static const Clusters& starts() {
        static const Clusters clusters = {"BL", "BR", "CH", "CL", "CR", "DR", "FL", "FR", "GL", "GR", "KN", "PH",
                                          "PL", "PR", "SC", "SH", "SK", "SL", "SM", "SN", "SP", "ST", "SW", "TH",
                                          "SQ", "TR", "TW", "WH", "WR", "PHR", "SCH", "SCR", "SHR", "SPL",
                                          "SPR", "STR", "THR"};
        return clusters;
    }
    static const Clusters& ends() {
        static const Clusters clusters = {"CH", "CK", "CT", "FF", "FT", "KS", "LD", "LF", "LK", "LL", "LM", "LP", "LS",
                                          "LT", "MP", "MS", "ND", "NG", "NK", "NS", "NT", "PS", "PT", "RB", "RC",
                                          "PH", "RD", "RF", "RG", "RK", "RL", "RM", "RN", "RP", "RS", "RT", "SH", "SK",
                                          "SP", "SS", "ST", "TH", "TS", "XT", "CTS", "FTH", "FTS", "LDS", "LTH",
                                          "LTS", "MPS", "MPT", "NCH", "NDS", "NGS", "NKS", "NTH", "NTS", "RDS",
                                          "RKS", "RMS", "RNS", "RST", "RTH", "RTS", "STS", "XTH", "SC", "LC"};
        return clusters;
    }
};

}  // namespace kestrune::tts
