// German written-to-spoken ordinals: "3." is "dritte", "12." "zwoelfte", "101."
// "einhunderteinsste"; and the "-ter" words the date tagger speaks days with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::de::ordinal {

// 1 to 4294967295 in ASCII digits (leading zeros allowed), then a full stop.
std::optional<std::string> parse(std::string_view span);

// "erste", "siebte", "zwoelfte", "zwanzigste": the ending goes onto the whole cardinal
// text, so "einhunderteinsste" keeps "eins". Any 32-bit value but 0.
std::string ordinal_word_te(std::uint32_t n);

// The masculine ordinal: "nullter", "erster", "dritter", "siebter", "zwoelfter",
// "zwanzigster", "einundzwanzigster".
std::string ordinal_word_ter(std::uint32_t n);

}  // namespace verbalith::tn::de::ordinal
