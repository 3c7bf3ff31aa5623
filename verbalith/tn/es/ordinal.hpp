// Spanish written-to-spoken ordinals: "3o" is "tercero", "1.a" "primera", "12as"
// "duodecima", "21.º" "vigesimo primero", "100.ª" "centesima", "1 000.º" "milesimo".
// The indicators may be "º", "ª" or superscript letters ("1.ᵉʳ"); the digits may be
// grouped by threes ("1.000.º", "1 000.º").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::es::ordinal {

// The ordinal word of 1 to 20 ("tercero", "tercera"); empty for any other value.
std::string_view ordinal_word(std::int64_t value, bool feminine);

// The ordinal words of 1 to 999 999 999 ("vigesimo primero", "dosmilesima"); from
// 10^9 on, where nobody says an ordinal, the cardinal words.
std::string ordinal_words(std::int64_t value, bool feminine);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::ordinal
