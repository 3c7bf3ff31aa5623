#include "verbalith/tn/es/money.hpp"

#include "verbalith/tn/es/decimal.hpp"
#include "verbalith/tn/es/number_words.hpp"

namespace verbalith::tn::es::money {

namespace {

constexpr Currency dollar{"dolar", "dolares", "centavo", "centavos"};
constexpr Currency euro{"euro", "euros", "centimo", "centimos"};
constexpr Currency pound{"libra", "libras", "penique", "peniques", true};
constexpr Currency yen{"yen", "yenes", "sen", "sen"};

}  // namespace

std::string format_currency(std::int64_t units, std::int64_t cents, const Currency& currency) {
    const std::string centWords = apocope_uno(number_to_words(cents)) + " " + std::string(currency.minor(cents));
    if (units == 0) return cents == 0 ? "cero " + std::string(currency.majorPlural) : centWords;
    std::string out;
    if (units == 1 && currency.feminine) {
        out = "una";
    } else {
        out = currency.feminine ? number_to_words(units) : apocope_uno(number_to_words(units));
    }
    out += " " + std::string(units == 1 ? currency.majorSingular : currency.majorPlural);
    if (cents != 0) out += " con " + centWords;
    return out;
}

const MoneyStyle& style() {
    static const MoneyStyle moneyStyle{dollar, euro, pound, yen, &decimal::scale_words(), &number_to_words, digit_words(),
                                       " coma ", " de ", &format_currency};
    return moneyStyle;
}

std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency) {
    return read_amount_with(amount, currency, style());
}

std::optional<std::string> parse(std::string_view span) {
    return read_money(span, style());
}

}  // namespace verbalith::tn::es::money
