// The British spellings of the American words a pronouncing dictionary holds, said as the American
// word is (the voices are American): -ise for -ize (organising, realised), -yse for -yze, -our for
// -or in the words that take it (behaviour, neighbours), -re for -er (metre, theatres), -ogue,
// -ence for -ense, the doubled l before an ending of an unstressed syllable (modelled, jeweller),
// ae and oe (anaemia, foetus), and the words of their own (whilst, learnt, kerb, pyjamas). Only
// forms the dictionary lacks are given. Pure.
//
//   BritishSpellingForms::forms(words);  // {"organising", tokens of "organizing"}, ...
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrune::tts {

struct BritishSpellingForms {
    using Tokens = std::vector<std::string>;

    // `words` maps each lower-case dictionary word to its tokens (the notation of
    // CmuLexiconConverter: "ˈ" before a stressed vowel).
    static std::map<std::string, Tokens> forms(const std::map<std::string, Tokens, std::less<>>& words);
};

}  // namespace kestrune::tts
