// A written range ("12-18", "1899-1986") read aloud number by number keeps its hyphen
// between the two readings ("zwoelf-achtzehn", "mil ochocientos noventa y nueve-mil
// novecientos ochenta y seis"); written back, both numbers are digits again with the
// hyphen between them, rather than one number glued from the two.
//
// Pure function; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn {

struct SpokenRangeRules {
    std::optional<Int128> (*read)(std::string_view words);  // lower-case number words
    std::span<const std::string_view> zeros;                 // the words of 0, which `read` declines
    // Whether the hyphen at `at` of the lower-case text joins one number ("dix-huit");
    // nullptr where a number never holds a hyphen.
    bool (*joinsNumber)(std::string_view text, std::size_t at) = nullptr;
};

// "12-18" for a window that is exactly two numbers joined by one hyphen inside a word,
// "9 - 17" for one whose hyphen stands alone between them ("neuf - dix-sept"); nothing
// for anything else, and for a window whose hyphen could stand in more than one place.
std::optional<std::string> read_spoken_range(std::string_view window, const SpokenRangeRules& rules);

}  // namespace verbalith::itn
