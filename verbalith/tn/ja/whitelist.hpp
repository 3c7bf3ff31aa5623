// Japanese written-to-spoken whitelist: a whole span that is a known title or
// abbreviation becomes its romaji ("Dr." is "dokutaa", "Inc." "kabushiki gaisha");
// keys match exactly, case and full stops included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::ja::whitelist {

// Built once on first use (concurrent first users wait for it), then only read.
const WhitelistTable& WHITELIST();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::ja::whitelist
