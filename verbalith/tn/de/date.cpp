#include "verbalith/tn/de/date.hpp"

#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/de/ordinal.hpp"
#include "verbalith/tn/shared/date_parts.hpp"
#include "verbalith/tn/shared/european_dates.hpp"

namespace verbalith::tn::de::date {

namespace {

std::string decade(std::uint32_t value) {
    return "die " + number_to_words(value) + "er jahre";
}

const DateLanguage german = {
    {"januar", "februar", "maerz", "april", "mai", "juni", "juli", "august", "september", "oktober", "november",
     "dezember"},
    &ordinal::ordinal_word_ter,
    &verbalize_year,
    &decade,
    " ",
    true,
    &parse_german_date,
};

}  // namespace

const DateLanguage& date_language() {
    return german;
}

std::string verbalize_year(std::uint32_t year) {
    return number_to_words(year);
}

std::optional<std::string> parse_german_date(const std::vector<std::string_view>& words) {
    if (words.size() < 2 || !words[0].ends_with('.')) return std::nullopt;
    const std::optional<std::uint32_t> day = uint32_digits(words[0].substr(0, words[0].size() - 1));
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    return month_and_year(german, *day, words);
}

std::optional<std::string> parse(std::string_view span) {
    return parse_date(german, span);
}

}  // namespace verbalith::tn::de::date
