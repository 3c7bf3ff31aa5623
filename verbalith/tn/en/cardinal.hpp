// English written-to-spoken cardinal tagger: "1,234" is "one thousand two hundred
// and thirty four"; "-05" is "minus five"; an unsigned run of five or more digits,
// or one with a leading zero, is read digit by digit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::cardinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::cardinal
