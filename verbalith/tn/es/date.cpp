#include "verbalith/tn/es/date.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/date_parts.hpp"
#include "verbalith/tn/shared/european_dates.hpp"

namespace verbalith::tn::es::date {

namespace {

std::string cardinal(std::uint32_t value) {
    return number_to_words(value);
}

std::string decade(std::uint32_t value) {
    return "los anos " + number_to_words(value);
}

const DateLanguage spanish = {
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre",
     "diciembre"},
    &cardinal,
    &verbalize_year,
    &decade,
    " de ",
    false,
    &parse_spanish_date,
};

}  // namespace

const DateLanguage& date_language() {
    return spanish;
}

std::string verbalize_year(std::uint32_t year) {
    return number_to_words(year);
}

std::optional<std::string> parse_spanish_date(const std::vector<std::string_view>& words) {
    if (words.size() != 3 && words.size() != 5) return std::nullopt;
    const std::optional<std::uint32_t> day = uint32_digits(words[0]);
    const std::optional<std::uint32_t> month = month_of(spanish, words[2]);
    if (!day || *day < 1 || *day > 31 || words[1] != "de" || !month) return std::nullopt;
    if (words.size() == 3) return speak_date(spanish, *day, *month, std::nullopt);
    const std::string_view year = year_text(words[4]);
    if (words[3] != "de" || year.size() != 4 || !isAsciiDigits(year)) return std::nullopt;
    return speak_date(spanish, *day, *month, uint32_digits(year));
}

std::optional<std::string> parse(std::string_view span) {
    return parse_date(spanish, span);
}

}  // namespace verbalith::tn::es::date
