// French spoken-to-written dates, the month kept as a word: "premier janvier deux mille
// vingt-quatre" is "1ᵉʳ janvier 2024", "quatorze juillet" "14 juillet". Months only with
// their accents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::fr::date {

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::fr::date
