// A clock's offset from UTC as the written-to-spoken side says "14:09+0100": its sign's
// word and four digits' words after the clock ("14:09 Uhr plus null eins null null",
// "20 h 15 + zero un zero zero"), which the readers leave as words since they keep the
// digits' words: written back as "+0100".
//
// Pure function; any thread.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace verbalith::itn {

// `digitOf` gives '0' to '9' for a lower-case digit word; `clockEnds` are the words a
// written clock ends with besides its minutes' digits ("Uhr", "h"); `minus` the words of
// a minus sign ("plus" and "+" are the plus sign's).
std::string write_zone_offsets(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf,
                               std::span<const std::string_view> clockEnds, std::span<const std::string_view> minus);

}  // namespace verbalith::itn
