// A text as its list of words: the maximal runs of characters that are not white space.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith {

// Views into `text`; no empty words.
std::vector<std::string_view> splitWords(std::string_view text);

// The first word of a text that opens with no white space, where ASCII bytes alone tell it: the
// bytes up to the first ASCII white space or the end. Nothing where a byte beyond ASCII (it may be
// white space) comes before them: splitWords tells the first word then. A reader that needs its
// first word to be one of a few turns most spans away with it, before splitting them.
std::optional<std::string_view> asciiFirstWord(std::string_view text);

// Views into `text` between its ASCII spaces, an empty one where two spaces stand together:
// joined again with single spaces they give the text back.
std::vector<std::string_view> splitAtSpaces(std::string_view text);

// As splitAtSpaces, between each `separator` ("1.2.3" gives 1, 2 and 3).
std::vector<std::string_view> splitAt(std::string_view text, char separator);

// The words joined with single spaces.
std::string joinWords(std::span<const std::string_view> words);

// Words [first, last) joined with single spaces; a range past the end stops at the end.
std::string joinWords(std::span<const std::string_view> words, std::size_t first, std::size_t last);

}  // namespace verbalith
