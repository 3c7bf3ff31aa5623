// French written-to-spoken whitelist: a whole span that is a known abbreviation
// becomes its spoken form; keys match exactly (case, full stops and accents).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::fr::whitelist {

// Built once on first use (concurrent first users wait for it), then only read.
const WhitelistTable& WHITELIST();

std::optional<std::string> parse(std::string_view span);

// As `parse`, but for the keys that only a neighbour explains: "M" (a unit or a letter
// unless a name follows) and "no" (an English word unless a number follows). The
// sentence's context step reads those where their neighbour says so.
std::optional<std::string> parse_in_sentence(std::string_view span);

// Whether `key` is one of those keys ("M", "no", "No").
bool read_by_neighbour(std::string_view key);

}  // namespace verbalith::tn::fr::whitelist
