// The markers some recognizers write into their text between "<|" and "|>" (a language, an
// emotion, an event); a marker never holds a "|".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrune::asr {

// The markers' inner texts, left to right, without overlap.
std::vector<std::string> specialTags(std::string_view text);
// The text with every marker removed (nothing else changes).
std::string withoutSpecialTags(std::string_view text);

}  // namespace kestrune::asr
