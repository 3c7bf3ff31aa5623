// Spanish written-to-spoken ordinals: "3o" is "tercero", "1.a" "primera", "12as"
// "duodecima"; from 21 on the cardinal words. The indicators "º" and "ª" are not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::es::ordinal {

// The ordinal word of 1 to 20 ("tercero", "tercera"); empty for any other value.
std::string_view ordinal_word(std::int64_t value, bool feminine);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::ordinal
