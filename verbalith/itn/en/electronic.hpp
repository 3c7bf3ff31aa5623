// English spoken-to-written e-mail and web addresses: "first dot last at alpha dot
// beta" is "first.last@alpha.beta", "h t t p s colon slash slash alpha dot beta" is
// "https://alpha.beta", "w w w dot alpha dot org" is "www.alpha.org". Letter case
// follows the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::electronic {

// The spoken words of a host or path, written; a stop word or a word it cannot write
// ends the conversion and the remaining words follow unchanged.
std::string parse_domain_part_with_case(std::string_view text);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::en::electronic
