// A reference to a book of the Bible, its chapter and verse ("Romans 13:8", "John
// 11:43-44"): said as people read it, "Romans thirteen eight", "John eleven forty three
// to forty four", not as a ratio or a clock time. The list of the books' names is shared
// with the way back.
//
// Pure functions over a constant list; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::scripture {

// The name of a book as written, with its capital ("Romans", "Psalms", "Revelation").
bool is_book(std::string_view word);

// "13:8" is "thirteen eight", "5:3-7" "five three to seven"; nothing for anything else.
std::optional<std::string> read_reference(std::string_view chapterAndVerse);

}  // namespace verbalith::tn::en::scripture
