// French spoken-to-written numbers: the reader of every French ITN tagger (hyphenated
// compounds, "et", "quatre-vingts", "soixante-dix", "septante", "nonante") and the
// cardinal tagger: "quatre-vingt-dix-neuf" is "99", "moins vingt-deux" "-22"; the
// words for one to nine are left to the rest of the chain. Arithmetic is checked: a
// value beyond 128 bits declines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "verbalith/core/integer_text.hpp"

#include "verbalith/itn/shared/scale_words.hpp"
#include "verbalith/itn/shared/spelled_digits.hpp"
#include "verbalith/itn/shared/spoken_number_rules.hpp"

namespace verbalith::itn::fr::cardinal {

// Each built once on first use.
const std::unordered_map<std::string_view, std::int64_t>& ONES();
const std::unordered_map<std::string_view, std::int64_t>& TENS();
const std::unordered_map<std::string_view, Int128>& SCALES();  // scale_words() by word

// The language's scale words, largest first, plural before singular ("millions"): the one
// list of them.
std::span<const ScaleWord> scale_words();

// Lower-case number words to their value; nothing for 0 and for a word that is no
// number word.
std::optional<Int128> words_to_number(std::string_view text);

// What a French number is made of in a sentence: number words and hyphenated
// compounds, "et" between a tens word and "un", "une" or "onze" ("vingt et un"),
// "moins" before a number; "un" and "une" only inside a number or before "million" and
// the larger scale words, not as the article.
const SpokenNumberRules& number_rules();

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// A range said number by number with its hyphen kept ("douze-dix-huit") written
// as two numbers and the hyphen ("12-18"); nothing for any other span.
std::optional<std::string> parse_range(std::string_view span);

// French words for a number written in digits before "mille", "million" and the
// larger scale words ("2,5 millions" is "deux virgule cinq millions").
const DigitSpeller& digit_speller();

}  // namespace verbalith::itn::fr::cardinal
