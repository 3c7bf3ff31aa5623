// Spanish spoken-to-written decimals: "menos dos coma cinco" is "-2,5", "tres punto
// catorce" "3.14", "cero coma cero cinco" "0,05", "dos millones" "2 millones". The
// fraction is read in groups of up to three digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace verbalith::itn::es::decimal {

const std::unordered_map<std::string_view, std::int64_t>& TENS_MAP();

// The text without a trailing scale word (the longest that ends it), and that word.
std::pair<std::string_view, std::optional<std::string_view>> extract_scale_suffix(std::string_view text);
std::optional<std::string> parse_decimal_part(std::string_view text);
std::optional<std::int64_t> try_parse_single(std::string_view word);
std::optional<std::int64_t> try_parse_unit(std::string_view word);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::es::decimal
