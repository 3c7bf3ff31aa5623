// English text for the synthesis phonemizers: numeric dates in the dialect's order and lengths
// with a power (m², km³) said first; e-mail and web addresses and equations said as
// Verbalith's readers say them, street types written out (Main St.), titles and
// numbered words the grammar lacks spelled (Col. Mustard, Apt. 4), roman-numeral list markers
// spelled and numerals after a name written in digits (Henry VIII, World War II), then
// Verbalith's English normalizer; when that changes
// nothing, our own rules spell the clock times, decades, decimals, ordinals, zero-led numbers,
// years and cardinals left.
// Pure; any thread may call it.
//
//     EnglishTextNormalizer::normalizeForFrontend("(iv) At 9:05 p.m.");
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/tts/shared/english_dialect.hpp"

namespace kestrune::tts {

struct EnglishTextNormalizer {
    // The finite-state stage: the spoken text, or none for no result.
    using FiniteStateNormalizer = std::function<std::optional<std::string>(std::string_view)>;

    // With Verbalith's English grammar as the finite-state stage. The dialect orders numeric
    // dates and spells the metric units (EnglishNumericDates, EnglishUnitWords).
    static std::string normalizeForFrontend(std::string_view text, EnglishDialect dialect = EnglishDialect::american);
    static std::string normalizeForFrontend(std::string_view text, const FiniteStateNormalizer& finiteState,
                                            EnglishDialect dialect = EnglishDialect::american);

    // E-mail and web addresses and equations as Verbalith's readers say them ("a at b dot org",
    // "x squared minus four equals zero"); the rest as it was.
    static std::string spellAddressesAndEquations(std::string_view text);
    // The roman-numeral stage and our own numeric rules, each on its own.
    static std::string spellRomanEnumerators(std::string_view text);
    static std::string spellNumericForms(std::string_view text);
};

}  // namespace kestrune::tts
