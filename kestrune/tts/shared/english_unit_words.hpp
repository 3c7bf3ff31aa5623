// English units the front ends write out themselves: a length with a power after a number
// ("45 m²" is "45 square meters", "2 m³" "2 cubic meters"; the number left for the reader after)
// a pressure in mmHg ("120/80 mmHg" is "120/80 millimeters of mercury"), type and screen sizes
// ("12pt" is "12 points", "300 px" "300 pixels"), levels in decibels ("-70dB" is "-70 decibels"),
// milliseconds ("15 ms" is "15 milliseconds"),
// minutes and seconds of arc ("+50°52′21″N" is "plus 50° 52 minutes 21 seconds north"), hours,
// minutes and seconds of time ("05h 34m 31.9s" is "5 hours 34 minutes 31.9 seconds"), scientific
// notation ("6.022×10²³" is "6.022 times 10 to the power of 23"),
// and, in British English, the metric unit words spelled the British way after a number or
// "square", "cubic" or "per" ("five kilometers" is "five kilometres"). Pure; any thread.
//
//   EnglishUnitWords::spellPowers("a 45 m² flat", EnglishDialect::british);  // "a 45 square metres flat"
#pragma once

#include <string>
#include <string_view>

#include "kestrune/tts/shared/english_dialect.hpp"

namespace kestrune::tts {

struct EnglishUnitWords {
    static std::string spellPowers(std::string_view text, EnglishDialect dialect);
    // British: meter(s) to metre(s), liter(s) to litre(s) and their prefixed forms, where they
    // count; the text as it was in American English.
    static std::string inDialect(std::string_view text, EnglishDialect dialect);
};

}  // namespace kestrune::tts
