// Spanish written-to-spoken whitelist: a whole span that is a known abbreviation
// becomes its spoken form; keys match exactly (case, full stops and accents).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::es::whitelist {

// Built once on first use (concurrent first users wait for it), then only read.
const WhitelistTable& WHITELIST();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::whitelist
