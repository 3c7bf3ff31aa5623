// Japanese spoken-to-written decimals: a kanji integer, 点 and kanji digits, with
// マイナス directly in front for a negative one: "三点一四" is "3.14", "マイナス三点五"
// "-3.5". The integer is the longest tail of its numeral run that reads as a number,
// so "二〇点五" gives "二0.5"; plain digits, no grouping ("一万点五" is "10000.5").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::ja::decimal {

std::string process(std::string_view text);

// A decimal that starts the text: the written form and the bytes it covers.
std::optional<std::pair<std::string, std::size_t>> parse_decimal_at(std::string_view text);

}  // namespace verbalith::itn::ja::decimal
