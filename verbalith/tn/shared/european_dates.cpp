#include "verbalith/tn/shared/european_dates.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/shared/date_parts.hpp"

namespace verbalith::tn {

namespace {

std::optional<std::string> numericDate(const DateLanguage& language, std::string_view span) {
    std::optional<std::array<std::string_view, 3>> parts;
    if (language.dotSeparates && std::count(span.begin(), span.end(), '.') == 2) {
        const std::size_t first = span.find('.'), second = span.find('.', first + 1);
        parts = std::array<std::string_view, 3>{span.substr(0, first), span.substr(first + 1, second - first - 1),
                                                span.substr(second + 1)};
    } else {
        parts = numeric_date_parts(span);
    }
    if (!parts) return std::nullopt;
    // ISO 8601, "2003-03-02": four digits of year, then month and day in two each.
    if ((*parts)[0].size() == 4 && (*parts)[1].size() == 2 && (*parts)[2].size() == 2 &&
        span.find('-') == 4 && span.find('/') == std::string_view::npos) {
        std::swap((*parts)[0], (*parts)[2]);
    }
    const std::optional<std::uint32_t> day = uint32_digits((*parts)[0]), month = uint32_digits((*parts)[1]),
                                       year = uint32_digits((*parts)[2]);
    if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
    return speak_date(language, *day, *month, year);
}

}  // namespace

std::optional<std::uint32_t> month_of(const DateLanguage& language, std::string_view word) {
    const auto found = std::find(language.months.begin(), language.months.end(), word);
    if (found == language.months.end()) return std::nullopt;
    return static_cast<std::uint32_t>(found - language.months.begin() + 1);
}

std::string speak_date(const DateLanguage& language, std::uint32_t day, std::uint32_t month,
                       std::optional<std::uint32_t> year) {
    std::string out = language.dayWords(day) + std::string(language.joiner) + std::string(language.months[month - 1]);
    if (year) out += std::string(language.joiner) + language.yearWords(*year);
    return out;
}

std::optional<std::string> month_and_year(const DateLanguage& language, std::uint32_t day,
                                          const std::vector<std::string_view>& words) {
    if (words.size() < 2 || words.size() > 3) return std::nullopt;
    const std::optional<std::uint32_t> month = month_of(language, words[1]);
    if (!month) return std::nullopt;
    if (words.size() == 2) return speak_date(language, day, *month, std::nullopt);
    const std::string_view year = year_text(words[2]);
    if (year.size() != 4 || !isAsciiDigits(year)) return std::nullopt;
    return speak_date(language, day, *month, uint32_digits(year));
}

std::optional<std::string> parse_english_month_date(const DateLanguage& language, std::string_view lowered) {
    const std::optional<MonthDayYear> date = read_month_day_year(lowered);
    if (!date) return std::nullopt;
    return speak_date(language, date->day, date->month, date->year);
}

std::optional<std::string> parse_date(const DateLanguage& language, std::string_view span) {
    const std::string_view text = trim(span);
    // Every date reading holds a digit: most windows of a sentence hold none.
    if (text.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    if (const std::optional<std::uint32_t> decade = decade_value(text)) return language.decadeWords(*decade);
    const std::string lowered = lowercase(text);
    const std::vector<std::string_view> words = splitWords(lowered);
    // Marks after the year (or the day) are read past; they stay in the text.
    std::string_view marks = text;
    while (!marks.empty() && std::string_view(".,!?").find(marks.back()) != std::string_view::npos) marks.remove_suffix(1);
    marks = text.substr(marks.size());
    if (std::optional<std::string> out = language.dayFirst(words)) return *out + std::string(marks);
    if (std::optional<std::string> out = parse_english_month_date(language, lowered)) return *out + std::string(marks);
    return numericDate(language, text);
}

}  // namespace verbalith::tn
