// French spoken-to-written decimals: "trois virgule un quatre un cinq neuf" is
// "3,141 59", "mille deux cent trente-quatre virgule cinq" "1 234,5", "deux Millions"
// "2 Millions" (the scale word keeps its case). Integers and fractions are grouped by
// three with U+0020.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::decimal {

std::optional<std::int64_t> parse_integer_part(std::string_view text);
std::optional<std::string> parse_virgule_decimal(std::string_view text);
std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::fr::decimal
