// A number after the name of a standard or a format ("ISO 8601", "JPEG 2000", "RFC 2822")
// or right after an opening quote ("\"12345\"") is part of a name or a string: the
// Chinese and Japanese passes write it without the commas that group other numbers.
//
// Pure function; any thread.
#pragma once

#include <string_view>

namespace verbalith::itn {

// `before` is the text in front of the number. Inline: asked only where a number is written.
inline bool written_without_groups(std::string_view before) {
    if (before.empty()) return false;
    if (before.back() == '"' || before.back() == '\'') return true;
    std::size_t end = before.size();
    while (end > 0 && before[end - 1] == ' ') --end;
    if (end == before.size()) return false;  // a name stands a blank apart from its number
    std::size_t begin = end;
    const auto capitalOrDigit = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    while (begin > 0 && capitalOrDigit(before[begin - 1])) --begin;
    // Two capitals or more, the first a letter, and no word of small letters glued to it.
    if (end - begin < 2 || !(before[begin] >= 'A' && before[begin] <= 'Z')) return false;
    if (begin > 0) {
        const char c = before[begin - 1];
        if ((c >= 'a' && c <= 'z') || c == '_') return false;
    }
    return true;
}

}  // namespace verbalith::itn
