#include "verbalith/tn/shared/format_field.hpp"

namespace verbalith::tn {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameCharacter(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

}  // namespace

std::size_t format_field_end(std::string_view text, std::size_t open) {
    std::size_t at = open + 1;
    while (at < text.size() && isNameCharacter(text[at])) ++at;
    while (at < text.size() && (text[at] == '[' || text[at] == '.')) {
        const char mark = text[at++];
        const std::size_t start = at;
        while (at < text.size() && isNameCharacter(text[at])) ++at;
        if (at == start) return 0;
        if (mark == '[') {
            if (at >= text.size() || text[at] != ']') return 0;
            ++at;
        }
    }
    if (at + 1 < text.size() && text[at] == '!' && (text[at + 1] == 'r' || text[at + 1] == 's' || text[at + 1] == 'a')) at += 2;
    if (at < text.size() && text[at] == ':') {
        // The format's own characters: fill, alignment, sign, width, precision, type.
        for (++at; at < text.size() && text[at] != '}'; ++at) {
            const char c = text[at];
            if (c == ' ' || c == '{' || static_cast<unsigned char>(c) >= 0x80) return 0;
        }
    }
    return at < text.size() && text[at] == '}' ? at + 1 : 0;
}

bool holds_format_fields(std::string_view word) {
    bool field = false;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if (isDigit(word[at])) return false;
        if (word[at] != '{') continue;
        const std::size_t end = format_field_end(word, at);
        if (end == 0) continue;
        for (std::size_t k = at + 1; k + 1 < end; ++k) field = field || isDigit(word[k]);
        at = end - 1;
    }
    return field;
}

}  // namespace verbalith::tn
