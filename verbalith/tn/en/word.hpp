// English written-to-spoken tokens that mix letters, digits and symbols: "mp3" is "mp
// three", "AT&T" "AT and T", "C#" "C hash". Letters only, digits only, or capitals
// with digits and no symbol are left to other taggers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::word {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::word
