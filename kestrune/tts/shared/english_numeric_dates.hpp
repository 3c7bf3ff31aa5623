// Dates written in digits said as Verbalith's English date reader says them, in the dialect's
// order: "11/05/2026" is November fifth in American English and the eleventh of May in British;
// a bare "11/05" is a date only after a word that asks for one (on, from, until, a weekday; "for"
// and "of" but before "of" or a noun: "for 3/4 of the price", "for 1/2 price"), and is left as
// it is otherwise (a fraction in "3/4 cup" or "1/2 + 1/4"). "1.10.12" and "10-12-14" are dates only after such a word, and are read as a
// version or a range otherwise ("version 1.10.12", "v1.10.12", "pages 10-12-14"). A weekday
// written short before a day and a month is named ("Mon, 12 May 2025"). Pure; any thread.
//
//   EnglishNumericDates::spell("on Friday 7/8", EnglishDialect::british);  // "on Friday the seventh of july"
#pragma once

#include <string>
#include <string_view>

#include "kestrune/tts/shared/english_dialect.hpp"

namespace kestrune::tts {

struct EnglishNumericDates {
    static std::string spell(std::string_view text, EnglishDialect dialect);
};

}  // namespace kestrune::tts
