#include "verbalith/tn/fr/money.hpp"

#include "verbalith/tn/fr/decimal.hpp"
#include "verbalith/tn/fr/number_words.hpp"

namespace verbalith::tn::fr::money {

namespace {

constexpr Currency dollar{"dollar", "dollars", "cent", "cents"};
constexpr Currency euro{"euro", "euros", "centime", "centimes"};
constexpr Currency pound{"livre", "livres", "penny", "pence", true};
constexpr Currency yen{"yen", "yens", "sen", "sen"};

}  // namespace

std::string format_currency(std::int64_t units, std::int64_t cents, const Currency& currency) {
    const std::string centWords = number_to_words(cents) + " " + std::string(currency.minor(cents));
    if (units == 0) return cents == 0 ? "zero " + std::string(currency.majorPlural) : centWords;
    std::string out = units == 1 ? std::string(currency.feminine ? "une " : "un ") + std::string(currency.majorSingular)
                                 : number_to_words(units) + " " + std::string(currency.majorPlural);
    if (cents != 0) out += " et " + centWords;
    return out;
}

const MoneyStyle& style() {
    static const MoneyStyle moneyStyle{dollar, euro, pound, yen, &decimal::scale_words(), &number_to_words, digit_words(),
                                       " virgule ", " de ", &format_currency};
    return moneyStyle;
}

std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency) {
    return read_amount_with(amount, currency, style());
}

std::optional<std::string> parse(std::string_view span) {
    return read_money(span, style());
}

}  // namespace verbalith::tn::fr::money
