// English spoken-to-written punctuation: a whole span that names a mark ("question
// mark", "dot") becomes the mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::punctuation {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::en::punctuation
