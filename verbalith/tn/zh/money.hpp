// Chinese written-to-spoken amounts of money in pinyin: a sign before the amount
// ("$", "¥", "€", "£") or "元" after it. Yuan read their decimals as "jiao" and "fen"
// ("¥12.34" is "shi er yuan san jiao si fen"), the other currencies as two spelled
// digits after "dian" ("$3.5" is "san dian wu ling meiyuan"); after a sign, a scale
// word "yi" or "wan" may follow ("$3wan" is "san wan meiyuan").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::zh::money {

struct Currency {
    std::string_view word;
    std::string_view tenth;      // "" when the decimals are read after "dian"
    std::string_view hundredth;
};

std::optional<std::string> parse(std::string_view span);

// An amount of ASCII digits, spaces, "," and "." without a scale word: whole units,
// then at most two decimal digits after a single "."; with two or more "." all of
// them group digits. Nothing for anything else, so no digit goes unspoken.
std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency);

}  // namespace verbalith::tn::zh::money
