// The written-to-spoken date reading of German, Spanish and French: one design, each
// language giving its month names, day and year words, joiner and day-first form.
// The forms are tried in order: decade ("1990s"), day-first ("5. Mai", "5 de mayo",
// "1er mai"), English month-first ("January 5th, 2020") and numeric ("05.03.2020").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

namespace verbalith::tn {

struct DateLanguage {
    std::array<std::string_view, 12> months;  // written and spoken alike, in calendar order
    std::string (*dayWords)(std::uint32_t day);
    std::string (*yearWords)(std::uint32_t year);
    std::string (*decadeWords)(std::uint32_t decade);
    std::string_view joiner;  // between day, month and year: " " or " de "
    bool dotSeparates;        // numeric dates with two "." ("05.03.2020")
    // The day-first form on the lower-cased words of the span.
    std::optional<std::string> (*dayFirst)(const std::vector<std::string_view>& words);
};

// 1 to 12 for a month name of the language, exactly as written.
std::optional<std::uint32_t> month_of(const DateLanguage& language, std::string_view word);

// The day, the month and, when given, the year, spoken with the language's joiner.
std::string speak_date(const DateLanguage& language, std::uint32_t day, std::uint32_t month,
                       std::optional<std::uint32_t> year);

// Words 2 and 3 after a day already read: a month name, then nothing or a four-digit
// year (trailing ".", ",", "!", "?" dropped); nothing for more words.
std::optional<std::string> month_and_year(const DateLanguage& language, std::uint32_t day,
                                          const std::vector<std::string_view>& words);

std::optional<std::string> parse_english_month_date(const DateLanguage& language, std::string_view lowered);

std::optional<std::string> parse_date(const DateLanguage& language, std::string_view span);

}  // namespace verbalith::tn
