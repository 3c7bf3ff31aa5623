// A book of the Bible with its chapter and verse said after it ("Romans thirteen eight",
// "John eleven forty three to forty four"): written "Romans 13:8", "John 11:43-44", not
// as one number or a clock time. The chapter is the longest number said first that
// leaves a verse after it; two words that are one number ("Peter twenty one") are no
// reference.
//
// Pure functions over a constant list; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::scripture {

// The book as written, the chapter, a colon and the verse or verses; or nothing.
std::optional<std::string> parse(std::string_view span);

// Each number run after a book's name (and a comma after it), with "to" and the run
// after it, becomes one run from the name on when it reads as a reference.
void join_references(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::scripture
