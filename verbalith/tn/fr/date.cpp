#include "verbalith/tn/fr/date.hpp"

#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/shared/date_parts.hpp"
#include "verbalith/tn/shared/european_dates.hpp"

namespace verbalith::tn::fr::date {

namespace {

std::string day(std::uint32_t value) {
    return value == 1 ? std::string("premier") : number_to_words(value);
}

std::string decade(std::uint32_t value) {
    return "les annees " + number_to_words(value);
}

const DateLanguage french = {
    {"janvier", "fevrier", "mars", "avril", "mai", "juin", "juillet", "aout", "septembre", "octobre", "novembre",
     "decembre"},
    &day,
    &verbalize_year,
    &decade,
    " ",
    false,
    &parse_french_date,
};

std::string_view withoutAll(std::string_view text, std::string_view ending) {
    while (text.ends_with(ending)) text.remove_suffix(ending.size());
    return text;
}

}  // namespace

const DateLanguage& date_language() {
    return french;
}

std::string verbalize_year(std::uint32_t year) {
    return number_to_words(year);
}

std::optional<std::string> parse_french_date(const std::vector<std::string_view>& words) {
    if (words.size() < 2) return std::nullopt;
    const std::optional<std::uint32_t> dayOfMonth = uint32_digits(withoutAll(withoutAll(withoutAll(words[0], "er"), "eme"), "e"));
    if (!dayOfMonth || *dayOfMonth < 1 || *dayOfMonth > 31) return std::nullopt;
    return month_and_year(french, *dayOfMonth, words);
}

std::optional<std::string> parse(std::string_view span) {
    return parse_date(french, span);
}

}  // namespace verbalith::tn::fr::date
