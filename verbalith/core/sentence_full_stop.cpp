#include "verbalith/core/sentence_full_stop.hpp"

#include "platform/unicode/utf8.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith {

bool is_closing_mark(char32_t c) {
    switch (c) {
    case '"': case '\'': case ')': case ']': case '}':
    case 0x00AB: case 0x00BB: case 0x2019: case 0x201C: case 0x201D: case 0x2039: case 0x203A:
        return true;
    default:
        return false;
    }
}

bool is_opening_mark(char32_t c) {
    switch (c) {
    case '"': case '\'': case '(': case '[': case 0x00AB: case 0x00BB: case 0x2018: case 0x201A:
    case 0x201C: case 0x201E:
        return true;
    default:
        return false;
    }
}

std::size_t end_before_closing_marks(std::string_view text) {
    std::size_t end = 0;
    forEachCharacter(text, [&](std::size_t, std::size_t characterEnd, char32_t c) {
        if (!is_closing_mark(c) && !isWhiteSpace(c)) end = characterEnd;
    });
    return end;
}

std::optional<std::size_t> sentence_full_stop(std::string_view text) {
    const std::size_t end = end_before_closing_marks(text);
    if (end == 0 || text[end - 1] != '.' || countWords(text) < 2) return std::nullopt;
    return end - 1;
}

}  // namespace verbalith
