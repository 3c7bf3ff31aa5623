// Turns the syllabified CMU pronouncing dictionary that Debian ships with festlex-cmu
// ("cmudict-0.4.out": one line per entry, ("word" pos (((phones) stress) ...))) into the
// English lexicon file of the synthesis front ends, "us_lexicon_cache.json":
//   "lower"          lower-case words -> phoneme tokens
//   "caseSensitive"  capitalised entries, our own letter names "A" ... "Z" and "GNU"
// Tokens are IPA symbols, "ˈ" before the vowel of a stressed syllable, and the shorthand
// letters A I O W Y for the diphthongs eɪ aɪ oʊ aʊ ɔɪ. Where a word has several entries (one per
// part of speech) the first one stays, and each reading also stands under "word|part" for the
// front ends' choice by context (EnglishHeteronyms). The dictionary spells no apostrophe ("dont", "obrien"), so
// the apostrophe forms are added: the contractions (don't, we'll, it's, I'm...), from the
// dictionary's own stressed spelling without the apostrophe where that is not a word of its own
// ("well" is not "we'll"), else from the pronunciations of their parts, and the o' and 's names the dictionary
// holds (o'brien, o'clock, mcdonald's); "missus", which it lacks, as it says "misses"; the elided
// words the phonemizers keep whole ('em, 'tis, ma'am, th', goin'); and the British spellings of its American
// words (BritishSpellingForms). Pure.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::tts {

struct CmuLexiconConverter {
    struct Entry {
        std::string word;
        std::vector<std::string> tokens;
        std::string partOfSpeech = "nil";  // as the dictionary writes it: "n", "v", "v_p", "nil", ...
    };

    // One dictionary line; none for the header line, a blank line or a line it cannot read
    // (an unknown phone included).
    static std::optional<Entry> parseLine(std::string_view line);
    // The entries of every line it can read, in file order.
    static std::vector<Entry> entries(std::istream& dictionary);
    // The apostrophe forms, "missus", the elided words and the British spellings (lower case) the
    // entries give, sorted by word.
    static std::vector<Entry> addedForms(const std::vector<Entry>& entries);
    // The readings of the words whose parts of speech are said differently (object, live, read),
    // keyed "word|part" ("object|n", "object|v", "live|j", "read|v_p"): no word the front ends
    // look up holds a "|", so the keys stand beside the words in "lower".
    static std::vector<Entry> partOfSpeechReadings(const std::vector<Entry>& entries);
    // The whole dictionary as the lexicon document (object keys sorted).
    static nlohmann::json lexiconDocument(std::istream& dictionary);
    // Letter names, "A" -> ["ˈ", "A"], "W" -> ["d", "ˈ", "ʌ", "b", "ə", "l", "j", "u"], ...
    static const std::vector<Entry>& letterNames();
};

}  // namespace kestrune::tts
