// Japanese clock times as written-to-spoken normalization says them in romaji, the hour
// before "ji" and the minutes with their own sound changes ("juu yo ji ni juu happun"),
// written back as clock times (14:28).
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::ja {

// Whether the text holds "ji" at all: a text without it has no such clock time.
bool has_romaji_clock_word(std::string_view text);

std::string write_romaji_clock_times(std::string_view text);

}  // namespace verbalith::itn::ja
