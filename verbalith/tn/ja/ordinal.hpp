// Japanese written-to-spoken ordinal tagger: "第" followed by digits ("第3" is "dai
// san"), or digits followed by a lower-case "st", "nd", "rd" or "th" (any of them
// after any number: "1th" is "dai ichi"). Zero is no ordinal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::ja::ordinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::ja::ordinal
