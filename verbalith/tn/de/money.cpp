#include "verbalith/tn/de/money.hpp"

#include "verbalith/tn/de/decimal.hpp"
#include "verbalith/tn/de/number_words.hpp"

namespace verbalith::tn::de::money {

namespace {

constexpr Currency dollar{"dollar", "dollar", "cent", "cent"};
constexpr Currency euro{"euro", "euro", "cent", "cent"};
constexpr Currency pound{"pfund", "pfund", "penny", "pence"};
constexpr Currency yen{"yen", "yen", "sen", "sen"};

}  // namespace

std::string format_currency(std::int64_t units, std::int64_t cents, const Currency& currency) {
    const std::string centWords = number_to_words(cents) + " " + std::string(currency.minor(cents));
    if (units == 0) return cents == 0 ? "null " + std::string(currency.majorPlural) : centWords;
    std::string out = units == 1 ? "ein " + std::string(currency.majorSingular)
                                 : number_to_words(units) + " " + std::string(currency.majorPlural);
    if (cents != 0) out += " und " + centWords;
    return out;
}

const MoneyStyle& style() {
    static const MoneyStyle moneyStyle{dollar, euro, pound, yen, &decimal::scale_words(), &number_to_words, digit_words(),
                                       " komma ", " ", &format_currency};
    return moneyStyle;
}

std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency) {
    return read_amount_with(amount, currency, style());
}

std::optional<std::string> parse(std::string_view span) {
    return read_money(span, style());
}

}  // namespace verbalith::tn::de::money
