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

}  // namespace verbalith::itn::fr::whitelist
