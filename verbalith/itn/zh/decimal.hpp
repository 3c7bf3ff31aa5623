// Chinese spoken-to-written decimals: numeral characters, the point 点 or 點 and digit
// characters after it; 负 or 負 before makes it negative. 一千二百三十四点五六 is
// "1,234.56", 负三点五 "-3.5". A point with no digit character after it (三点, 十一点半)
// is left for the reader of clock times.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::zh::decimal {

// The decimal that the text starts with, and the number of its bytes it stands for.
std::optional<std::pair<std::string, std::size_t>> parse_decimal_at(std::string_view text);

std::string process(std::string_view text);

// Integers joined by two points or more (二点六点二十五, a version or an address) written with
// points (2.6.25), before the clock times take a point and a numeral as a time.
std::string process_dotted(std::string_view text);

}  // namespace verbalith::itn::zh::decimal
