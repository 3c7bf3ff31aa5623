// English written-to-spoken ordinals: "22nd" is "twenty second"; a suffix that does not
// fit the number reads the number and the suffix ("21th" is "twenty one th"). Also the
// ordinal word maker the roman-numeral and fraction taggers share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en {

// "twenty one" is "twenty first"; a last word outside the table takes "th".
std::string cardinal_to_ordinal(std::string_view words);

std::string number_to_ordinal_words(std::int64_t n);

// The suffix a non-negative value takes: "th" for 11 to 13, else "st", "nd", "rd", "th".
const char* expected_suffix(std::int64_t n);

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::ordinal {

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::en::ordinal
