// French written-to-spoken ordinals: "1er" is "premier", "1re" "premiere", "2nde"
// "seconde", "9e" "neuvieme", "80e" "quatre-vingtsieme".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::fr::ordinal {

// The "ieme" word of a value of 2 or more, formed from the end of its cardinal words.
std::string ieme_word(std::int64_t value);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::fr::ordinal
