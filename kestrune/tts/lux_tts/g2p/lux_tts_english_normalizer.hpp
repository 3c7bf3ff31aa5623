// Rewrites English text into plain words before grapheme-to-phoneme conversion: typographic
// and full-width punctuation to ASCII; units after a number; street types, titles before a name
// and numbered words written out; title and Latin abbreviations, day and month abbreviations and
// roman numerals after a name expanded; telephone numbers, clock times, money in its signs,
// degrees, dates, ranges, signs, numbers, fractions, decimals, percentages and ordinals spelled
// out. Inserted words are padded with spaces; runs of spaces are left for the phonemizer.
// A long text is normalized a piece at a time, cut as the other front ends cut it, so that a stop
// request ends it between pieces with CancellationError.
// Stateless; the expressions are compiled once per process and shared by any number of threads.
//
//   LuxTtsEnglishNormalizer::normalize("Dr. Smith paid $5")  // "doctor. Smith paid  five dollars "
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts {

struct LuxTtsEnglishNormalizer {
    static std::string normalize(std::string_view text, const std::stop_token& stop = {});
    static std::string mapPunctuations(std::string_view text);
    // The 20 whole-word, case-insensitive abbreviation rules with their expansions, in order; a
    // street's St is spelled before them.
    static const std::vector<std::pair<platform::unicode::Regex, std::string>>& abbreviations();
    static std::string expandAbbreviations(std::string_view text);
    static std::string normalizeNumbers(std::string_view text);
    // Units after a number (5 km, 6 ft, 12 in.), before the abbreviations read "ft" as fort.
    static std::string spellUnits(std::string_view text);
    // Telephone numbers, clock times, money in any of its signs, degrees, dates, percentages,
    // ranges, signs read as words and grouped thousands, before the other number passes.
    static std::string normalizeForms(std::string_view text);
    // Days and months written short where they stand for the day or month (Mon–Fri, Jan 5).
    static std::string expandCalendarAbbreviations(std::string_view text);
    // A run of digits as a cardinal, never as a year; digit by digit when too long for 64 bits.
    static std::string numberWords(std::string_view digits);

    static std::string cardinalWords(int64_t n);
    static std::string ordinalWords(std::string_view text);
    static std::string ordinalize(std::string_view words);
};

}  // namespace kestrune::tts
