// The steps of reading a written date or time that the languages' taggers share:
// English month names, day numbers with "st", "nd", "rd" or "th", years with a final
// mark, decades ("1990s"), the three parts of a numeric date and the month-first form
// "March 15, 2024". Each language speaks the parts in its own order and words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace verbalith::tn {

// Non-empty ASCII digits whose value fits 32 bits.
std::optional<std::uint32_t> uint32_digits(std::string_view digits);

// Non-empty ASCII digits (leading zeros allowed) worth less than `limit`.
std::optional<std::uint32_t> uint32_below(std::string_view digits, std::uint32_t limit);

// A full lower-case English month name ("march" is 3).
std::optional<std::uint32_t> month_number(std::string_view name);

// The text without every trailing "st", then "nd", "rd" and "th".
std::string_view without_day_suffixes(std::string_view text);

// A day without its suffixes: digits worth 1 to 31.
std::optional<std::uint32_t> day_of_month(std::string_view text);

// The text without trailing ".", ",", "!" and "?".
std::string_view year_text(std::string_view text);

// "1990s": four digits and a lower-case "s", a multiple of ten from 1000 on.
std::optional<std::uint32_t> decade_value(std::string_view span);

// The three parts of "a/b/c" (any number of "/"; further ones stay in the third part)
// or of "a-b-c" (exactly two "-"), as written.
std::optional<std::array<std::string_view, 3>> numeric_date_parts(std::string_view span);

struct MonthDayYear {
    std::uint32_t month;
    std::uint32_t day;
    std::optional<std::uint32_t> year;
};

// "march 5", "March 15, 2024", "march 15th 2024.", in any case: a month name, then a
// space or comma, the day, and optionally a year after a comma or, as four digits,
// after a space. A year that is not a number declines rather than being dropped.
std::optional<MonthDayYear> read_month_day_year(std::string_view span);

}  // namespace verbalith::tn
