// The words of a text, each with the blanks after it, so that a pass which rewrites some words
// gives back the rest of the text as it stood.
#pragma once

#include <string_view>
#include <vector>

namespace verbalith::tn {

struct SpacedWord {
    std::string_view word;   // a run without space, tab or line feed
    std::string_view blank;  // the spaces, tabs and line feeds after it
};

// The text's blanks before its first word are not in the list: they are its first bytes up to
// the first word.
std::vector<SpacedWord> spaced_words(std::string_view text);

}  // namespace verbalith::tn
