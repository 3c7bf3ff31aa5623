// Hindi spoken-to-written quantities with a unit: number words and a unit name
// become Devanagari digits and the unit's symbol ("पांच किलोमीटर" is "५ km", "तीन
// दशमलव पांच लीटर" "३.५ L", "सवा दो लीटर" "२.२५ L"), and a dimension with "बाई"
// becomes "१०x२०" with the unit after it when one follows.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::hi::measure {

// The quantity that starts at `start` and ends with a unit name: (written form,
// number of words taken).
std::optional<std::pair<std::string, std::size_t>> try_parse_measure(std::span<const std::string_view> words,
                                                                     std::size_t start);

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::measure
