// White space and line breaks as the download layer trims them from validators, revision
// markers and hub answers.
#pragma once

#include <string_view>

namespace kestrune {

inline bool isWhitespaceOrNewline(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline std::string_view trimmingWhitespaceAndNewlines(std::string_view text) {
    while (!text.empty() && isWhitespaceOrNewline(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhitespaceOrNewline(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace kestrune
