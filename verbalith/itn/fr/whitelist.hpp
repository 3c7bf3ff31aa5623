// French spoken titles to their written abbreviations: "madame" is "Mᵐᵉ", "monsieur"
// "M."; only a span that is the title alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verbalith::itn::fr::whitelist {

// Built once on first use.
const std::unordered_map<std::string_view, std::string_view>& WHITELIST();

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::fr::whitelist
