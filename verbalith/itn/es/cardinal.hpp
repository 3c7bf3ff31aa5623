// Spanish spoken-to-written numbers: the reader of every Spanish ITN tagger and the
// cardinal tagger: "ciento veinte" is "120", "menos cinco" "-5", "entre cinco y diez"
// "entre 5 y 10"; the words for zero to nine stay words. Arithmetic is checked: a
// value beyond 128 bits declines.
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

namespace verbalith::itn::es::cardinal {

// Each built once on first use.
const std::unordered_map<std::string_view, std::int64_t>& ONES();
const std::unordered_map<std::string_view, std::int64_t>& TENS();
const std::unordered_map<std::string_view, std::int64_t>& HUNDREDS();
const std::unordered_map<std::string_view, Int128>& SCALES();  // scale_words() by word

// The language's scale words, largest first, plural before singular ("millones"): the one
// list of them.
std::span<const ScaleWord> scale_words();
const std::vector<std::string_view>& PASSTHROUGH();

// Lower-case number words to their value; 0 only for the whole text "cero".
std::optional<Int128> words_to_number(std::string_view text);

// What a Spanish number is made of in a sentence: number words, "y" between a tens
// word and a unit ("treinta y cinco"), "menos" before a number; "un" and "una" only
// inside a number or before a scale word ("un millón"), not as the article.
const SpokenNumberRules& number_rules();

// "cero" to "nueve" (with "un" and "una") to their digit.
std::optional<std::int64_t> word_to_digit(std::string_view word);

// True when a word is a hundreds or scale word.
bool contains_heavy_structure(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// A range said number by number with its hyphen kept ("doce-dieciocho") written
// as two numbers and the hyphen ("12-18"); nothing for any other span.
std::optional<std::string> parse_range(std::string_view span);

// The length of a window up to a mark glued to its last word, where that word is the unit
// of a number said with "y": 16 for "sesenta y cuatro>" and "sesenta y cuatro_bits"
// (the written-to-spoken grammar reads "PRIx64>" as "PRIx sesenta y cuatro>"); nothing
// for any other window.
std::optional<std::size_t> number_before_glued_mark(std::string_view window);

// True when a window opens with a plural scale word: "millones de personas", "ganó
// millones" count nothing, as a plural scale is said after its count ("tres millones").
bool opens_with_plural_scale(std::string_view window);

// Spanish words for a number written in digits before "mil", "millón" and the larger
// scale words ("2,5 millones" is "dos coma cinco millones", "21 mil" "veintiún mil").
const DigitSpeller& digit_speller();

// "Once" in an English sentence (untranslated text in a Spanish catalogue or manual:
// "Once the file is saved, ...") is the adverb, not 11: it is kept whole with a
// neighbour, so that no window reads it alone.
void keep_english_once(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "el tanto por ciento", "el tanto por mil": the name of a rate per hundred or per thousand
// holds no number; it is kept whole, so that no window reads "ciento" as 100.
void keep_rate_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::es::cardinal
