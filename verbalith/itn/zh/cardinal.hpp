// Chinese numbers written in numeral characters (ordinary and financial forms) read
// as values and written in Arabic digits: 三万五千 is 35,000, 壹万贰仟 12,000. The
// reader serves every Chinese spoken-to-written pass; `replace_zh_numbers` is the
// last of them and rewrites each remaining run of numeral characters by itself, so
// numerals inside words are converted too (一心一意 becomes 1心1意).
//
// All functions work on Unicode characters and cut texts only at their boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/itn/shared/fixed_words.hpp"
#include "verbalith/itn/shared/numeral_idioms.hpp"

namespace verbalith::itn::zh::cardinal {

// One of the 35 numeral characters: digits 〇 零 一 壹 二 两 兩 贰 貳 三 叁 參 四 肆 五 伍
// 六 陆 陸 七 柒 八 捌 九 玖, places 十 拾 百 佰 千 仟, large units 万 萬 亿 億.
bool is_zh_numeral_char(char32_t c);
// A financial numeral alone is nearly always a word of its own (登陆 log in, 收拾 tidy,
// 队伍 queue, 肆意 wanton); amounts in these forms take two or more (拾伍, 伍佰).
bool is_lone_financial_numeral(std::u32string_view run);

// The value of one of the 25 digit characters; nothing for any other character.
std::optional<int> zh_digit_value(char32_t c);

bool is_wan_unit(char32_t c);
bool is_yi_unit(char32_t c);

// A text of numeral characters only; nothing for anything else, for a text of large
// units only, or for places out of order. 一万亿 reads as 10^12.
std::optional<std::int64_t> zh_to_number(std::string_view text);
std::optional<std::int64_t> zh_to_number(std::u32string_view chars);

// A group below ten thousand: places in the order 千 百 十, at most one digit before
// each; one leading 零 and one 零 after 千 and after 百 are skipped.
std::optional<std::int64_t> parse_sub_wan(const char32_t* chars, std::size_t count);

// Digits grouped by three with ",": 1234567 is "1,234,567".
std::string format_with_commas(std::int64_t value);

// The written form: grouped digits, or the value before a trailing 万 or 亿 (or one
// followed by a single 零) kept as a character: 三万 is "3万", 一千二百萬 "1,200萬".
// A wan unit inside the head of a yi unit is not written (nothing).
std::optional<std::string> format_zh_cardinal(std::string_view text);

// As `format_zh_cardinal` after 第, in plain digits: 一千二百 is "1200", 三万 "3万".
std::optional<std::string> format_zh_ordinal(std::string_view text);

// The value in plain digits, no grouping.
std::optional<std::string> format_zh_money(std::string_view text);

// Every maximal run of numeral characters that `format_zh_cardinal` reads, replaced.
std::string replace_zh_numbers(std::string_view text);

// Whether the text holds a numeral character or an ASCII digit: without one, no pass
// but the whitelist's has a number to read.
bool holds_number(std::string_view text);

// The words that hold a numeral without naming a number and that every pass must
// leave as they stand ("一年之计" is no year).
const FixedWords& fixed_words_of_every_pass();

// The dictionary's idioms and words that hold a numeral naming no number ("一网打尽", "冰山一角"),
// which every pass leaves as they stand.
const NumeralIdioms& numeral_idioms();

// The first pass of Chinese ITN: ASCII digits right before a place or large unit, as
// recognizers write them ("3亿元", "12万5千", "3.5亿"), said in numeral characters
// ("三亿元", "十二万五千", "三点五亿"), so the passes after read the number as spoken
// rather than as the digits and a second number. A whole part of 10,000 or more stays.
std::string spell_ascii_before_units(std::string_view text);

// A text as its characters and the byte offset of each (one more at the end), so
// passes can look at characters and copy the original bytes between them.
struct CharText {
    std::string_view bytes;
    std::u32string chars;
    std::vector<std::size_t> offsets;

    explicit CharText(std::string_view text);
    std::size_t size() const { return chars.size(); }
    // The bytes of characters [from, to).
    std::string_view slice(std::size_t from, std::size_t to) const {
        return bytes.substr(offsets[from], offsets[to] - offsets[from]);
    }
};

}  // namespace verbalith::itn::zh::cardinal
