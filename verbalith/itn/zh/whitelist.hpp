// Chinese spoken-to-written whitelist: twenty phrases become their usual abbreviations
// (人力资源 is "HR", 脱氧核糖核酸 "DNA"), longest phrase first so that a phrase holding
// another wins, every occurrence, nothing around them changed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verbalith::itn::zh::whitelist {

// (phrase, abbreviation) in the order they are applied.
const std::vector<std::pair<std::string_view, std::string_view>>& phrases();

std::string process(std::string_view text);

}  // namespace verbalith::itn::zh::whitelist
