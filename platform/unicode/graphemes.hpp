// User-perceived characters: extended grapheme clusters (UAX #29).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::unicode {

// Byte offsets of every cluster boundary, from 0 to text.size() inclusive
// (just {0} for the empty text).
std::vector<std::size_t> graphemeBoundaries(std::string_view text);

// The clusters themselves, as views into `text`.
std::vector<std::string_view> graphemes(std::string_view text);

std::size_t graphemeCount(std::string_view text);

// The first cluster of a text that is not empty, read from as few bytes as hold it.
std::string_view firstGrapheme(std::string_view text);

}  // namespace platform::unicode
