// Japanese written-to-spoken amounts of money: an amount before "円", or after "¥",
// "$", "€" or "£", spoken in romaji with the currency's name: "1000円" is "sen en",
// "$1.50" "ichi doru go juu sento", "¥5man" "go man en". Yen has no subunit, so ","
// groups digits there and a decimal part declines; for the others a separator that
// occurs once is a decimal point of at most two digits, one that occurs twice groups.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::ja::money {

struct Currency {
    std::string_view symbol;
    bool after;  // written after the amount
    std::string_view unit;
    std::string_view subunit;  // "" when there is none
};

std::optional<std::string> parse(std::string_view span);

// An amount of ASCII digits, spaces, "," and "." without a scale word; nothing for
// anything else, or for digits that would be dropped.
std::optional<std::string> parse_amount(std::string_view text, const Currency& currency);

std::string format_currency(std::int64_t amount, std::int64_t subunits, const Currency& currency);

}  // namespace verbalith::tn::ja::money
