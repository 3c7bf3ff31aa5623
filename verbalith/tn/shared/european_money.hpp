// The money tagger that German, Spanish and French share: "€5", "5 €", "2EUR",
// "$1.50", "€ 2,5 millionen". A currency symbol leads the amount ("€" and "EUR" may
// also follow it); a scale word may close an amount after a leading symbol. Each
// language brings its currency words, its scale words and its way of saying an
// amount. A span is read whole or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn {

struct Currency {
    std::string_view majorSingular;
    std::string_view majorPlural;
    std::string_view minorSingular;
    std::string_view minorPlural;
    bool feminine = false;

    std::string_view minor(std::int64_t cents) const { return cents == 1 ? minorSingular : minorPlural; }
};

struct MoneyStyle {
    // Leading "$", "€", "£", "¥"; the euro also trailing, as "€" or "EUR".
    const Currency& dollar;
    const Currency& euro;
    const Currency& pound;
    const Currency& yen;
    const std::vector<std::string_view>* scaleWords;  // in the order they are tried
    NumberSpeller speak;
    const DigitWords& digits;
    std::string_view point;    // with its spaces: " komma "
    std::string_view ofWord;   // between scale word and currency, with its spaces: " de "
    std::string (*format)(std::int64_t units, std::int64_t cents, const Currency& currency);
};

// Units and cents of an amount written with the marks of `read_european_number`: a
// decimal point parts units from one or two digits of cents ("1,5" is 50 cents,
// "$5.50" 50 cents), grouping marks are dropped ("1.000" is a thousand units), and a
// lone comma before three digits groups them too ("1,250": cents have two digits).
// Nothing for any other text, a value past int64 or three or more digits of cents.
struct MoneyAmount {
    std::int64_t units = 0;
    std::int64_t cents = 0;
};
std::optional<MoneyAmount> read_money_amount(std::string_view amount);

// The amount in the style's words (`format`), or nothing.
std::optional<std::string> read_amount_with(std::string_view amount, const Currency& currency, const MoneyStyle& style);

std::optional<std::string> read_money(std::string_view span, const MoneyStyle& style);

}  // namespace verbalith::tn
