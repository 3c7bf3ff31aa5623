// German spoken-to-written numbers: the reader of every German ITN tagger, which splits
// closed compounds ("dreihundertfünfundzwanzigtausend"), and the cardinal tagger:
// "zweiundzwanzig" is "22", "minus einundzwanzig" "-21"; the words for zero to nine
// stay words. Arithmetic is checked: a value beyond 128 bits declines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/sentence_scanner.hpp"

#include "verbalith/itn/shared/scale_words.hpp"
#include "verbalith/itn/shared/spelled_digits.hpp"
#include "verbalith/itn/shared/spoken_number_rules.hpp"

namespace verbalith::itn::de::cardinal {

// Each built once on first use.
const std::unordered_map<std::string_view, std::int64_t>& ONES();
const std::unordered_map<std::string_view, std::int64_t>& TENS();
const std::unordered_map<std::string_view, Int128>& SCALES();  // scale_words() by word

// The language's scale words, largest first, plural before singular ("millionen"): the one
// list of them.
std::span<const ScaleWord> scale_words();
const std::vector<std::string_view>& PASSTHROUGH();

// A lower-case word with the number words that are spelled without umlauts ("fuenf",
// "zwoelf", as the spoken side writes them) in their own spelling: "fuenfundzwanzig"
// is "fünfundzwanzig". Any other word comes back as it is.
std::string with_umlauts(std::string_view word);

// Compounds split into their pieces, "-" as a space: "zehntausend" is "zehn tausend";
// a word that does not split completely stays as it is.
std::string decompose_compound(std::string_view text);
std::string decompose_compound_public(std::string_view text);

// Lower-case number words to their value; nothing for 0, for a word that is no
// number word, and for "hundert" or "tausend" alone.
std::optional<Int128> words_to_number(std::string_view text);

// What a German number is made of in a sentence: number words, "und" between a unit
// and a tens word ("vier und fünfzig"), "minus" before a number; "ein", "eine" and
// "einer" only inside a number or before a scale word they count ("ein hundert", "eine
// Million"), not as the article.
const SpokenNumberRules& number_rules();


std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// A range said number by number with its hyphen kept ("zwoelf-achtzehn") written
// as two numbers and the hyphen ("12-18"); nothing for any other span.
std::optional<std::string> parse_range(std::string_view span);

// A digit's word glued by a hyphen to a word that is no number ("acht-bit", "zwei-color")
// written as the digit ("8-bit"), as "zweiunddreissig-bit" is "32-bit"; "zwei-drei",
// "eins-zu-eins", the article "ein-" and "null-terminiert" stay.
std::string write_digit_before_hyphened_word(std::string text);

// A count said with "mal" before a noun ("sechzehn mal Geschwindigkeit", "zwei mal USB")
// is a speed or a number of pieces, written glued ("16x", "2x"); before a number ("zwei
// mal drei") or a word in lower case ("drei mal so viel") the words stay.
std::string write_multipliers(std::string text);

// German words for a number written in digits before "tausend", "millionen" and the
// larger scale words ("1,5 Milliarden" is "eins komma fünf Milliarden").
const DigitSpeller& digit_speller();

// "Geben Sie zwanzig ein.", "stellen Sie zwei komma fünf ein,": "ein" before a mark
// that closes a clause is the verb's particle, as the numeral standing alone is
// "eins"; it goes into one run with the mark, so no window reads it into the number
// before it ("2001", "2,51").
void keep_separable_particle(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::de::cardinal
