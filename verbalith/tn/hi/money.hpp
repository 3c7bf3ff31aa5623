// Hindi written-to-spoken amounts of money: a currency sign or code before or after
// the amount ("₹1.50" is "ek rupaya aur pachaas paise", "500 INR" "paanch sau
// rupaye"), or a sign before an amount with a scale word ("₹1.5 lakh" is "ek
// dashmlav paanch lakh rupaye"). "," only groups digits here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi::money {

struct CurrencyWords {
    std::string_view major_singular;
    std::string_view major_plural;
    std::string_view minor_singular;
    std::string_view minor_plural;
};

std::optional<std::string> parse(std::string_view span);

// An amount of ASCII digits, spaces, "," and "." without a scale word: whole units,
// then at most two digits of sub-units after a single "."; with two or more "." all
// of them group digits. Nothing for anything else.
std::optional<std::string> parse_amount(std::string_view amount, const CurrencyWords& currency);

std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyWords& currency);

}  // namespace verbalith::tn::hi::money
