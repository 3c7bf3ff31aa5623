// Japanese spoken-to-written numbers: runs of kanji numerals (〇 零 一 … 九, 十 百 千,
// 万 億 兆) read as unsigned values, and the last pass of Japanese ITN, which writes
// every run still in kanji with comma grouping ("三千五百円" is "3,500円"). Digit by
// digit runs ("二〇二四") have no value and stay as they are. The other passes read
// their numbers here too: the run right in front of a marker or right behind one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/fixed_words.hpp"
#include "verbalith/itn/shared/numeral_idioms.hpp"

namespace verbalith::itn::ja::cardinal {

// The value of a text made only of kanji numerals, large units in falling order and
// each at most once ("一万二億" has none); at most 9,999,999,999,999,999.
std::optional<std::uint64_t> kanji_to_number(std::string_view text);

// A group below 10,000: at most one 千, 百 and 十 part (each with at most one digit
// before it) and a ones digit, in that order.
std::optional<std::uint64_t> parse_sub_man(std::span<const char32_t> group);

// A group below 10,000 in kanji as it is written in a number ("千二百" for 1200, "十"
// for 10); empty for 0.
std::string sub_man_kanji(std::uint64_t n);

// Digits grouped by three with ",": 1234567 is "1,234,567".
std::string format_with_commas(std::int64_t n);

// The last pass: every numeral run with a value as grouped digits, the rest copied.
std::string replace_kanji_numbers(std::string_view text);

// The words that hold a numeral without naming a number and that every pass must
// leave as they stand ("一日二日" is no date, "一時ファイル" no hour).
const FixedWords& fixed_words_of_every_pass();

// The dictionary's idioms and words that hold a numeral naming no number ("百戦錬磨", "三日月"),
// which every pass leaves as they stand.
const NumeralIdioms& numeral_idioms();

bool is_kanji_numeral(char32_t c);

// 0 to 9 for 〇, 零 and 一 to 九.
std::optional<std::uint64_t> kanji_digit(char32_t c);

// Byte lengths of the numeral run that ends the text and of the one that starts it.
std::size_t trailing_numeral_run(std::string_view text);
std::size_t leading_numeral_run(std::string_view text);

// The run's value in plain digits, or the run as it stands when it has none.
std::string digits_or_run(std::string_view run);

// The numeral run in front of every occurrence of `marker` written in plain digits;
// an occurrence followed directly by `unless_followed_by` (when that is not empty)
// keeps its number.
std::string convert_before(std::string_view text, std::string_view marker, std::string_view unless_followed_by = {});
// The same, rewriting `text` only where it holds the marker.
void convert_before_in_place(std::string& text, std::string_view marker, std::string_view unless_followed_by = {});

}  // namespace verbalith::itn::ja::cardinal
