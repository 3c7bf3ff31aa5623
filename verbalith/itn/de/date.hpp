// German spoken-to-written dates: "dritter oktober neunzehnhundertneunzig" is "3. Okt.
// 1990", "erster mai" "1. Mai", "mai zweitausendzwanzig" "Mai 2020", "neunzehnhundert
// achtziger" "1900 achtziger"; a year alone ("zweitausend") is written as one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn::de::date {

// 1000 to 9999 as one number, or two pieces of 10-99 and 0-99 ("neunzehn neunzig").
std::optional<Int128> parse_year(std::string_view text);

// "dritte" 3, "zwanzigsten" 20: the ordinal ending cut off, the stem read.
std::optional<Int128> parse_ordinal_day(std::string_view text);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// `parse` for a window of a sentence: a year alone said as two numbers is one from 1000
// to 2099 there ("zwanzig fünfundzwanzig"); "dreißig vierzig Gäste" are two numbers. An
// article before a day stays as written ("Am zwölfter Februar" is "Am 12. Feb."), and
// a full stop that follows a month's short form is that short form's.
std::optional<std::string> parse_in_sentence(std::string_view span);
std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::de::date
