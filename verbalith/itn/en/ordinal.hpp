// English spoken-to-written ordinal tagger: "twenty first" is "21st", "one
// hundredth" is "100th". The words before the ordinal word are read with the
// standard cardinal reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::en::ordinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::en::ordinal
