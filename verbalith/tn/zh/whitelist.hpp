// Chinese written-to-spoken whitelist: a whole span that is a known English title or
// abbreviation becomes its pinyin ("Dr." is "boshi", "Ltd." "youxian gongsi"); keys
// match exactly, case and full stops included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::zh::whitelist {

// Built once on first use (concurrent first users wait for it), then only read.
const WhitelistTable& WHITELIST();

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::zh::whitelist
