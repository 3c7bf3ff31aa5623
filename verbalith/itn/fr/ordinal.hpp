// French spoken-to-written ordinals: "vingt et unième" is "21ᵉ", "premières" "1ʳᵉˢ",
// "dix-neuvième siècle" "XIXᵉ siècle" (centuries up to 3999, beyond which Roman
// numerals have no standard form, are declined).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::ordinal {

// The words before "ième" back as cardinal words: "dix-neuv" is "dix neuf".
std::optional<std::string> reconstruct_cardinal(std::string_view text);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::fr::ordinal
