// German ordinal words of written-to-spoken normalization: lower case, ASCII only.
#pragma once

#include <cstdint>
#include <string>

namespace verbalith::tn::de::ordinal {

// The masculine ordinal: "nullter", "erster", "dritter", "siebter", "zwoelfter",
// "zwanzigster", "einundzwanzigster".
std::string ordinal_word_ter(std::uint32_t n);

}  // namespace verbalith::tn::de::ordinal
