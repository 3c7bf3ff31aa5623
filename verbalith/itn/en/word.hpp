// English spoken-to-written letters before a number ("b two" is "b2") and a number
// before one punctuation mark ("twenty three!" is "23 !").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::word {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::en::word
