#include "verbalith/core/text.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace verbalith {

bool isWhiteSpace(char32_t codePoint) {
    // Every tagger splits and trims its span: ASCII, the common case, needs no table.
    if (codePoint < 0x80) return codePoint == ' ' || (codePoint >= 0x09 && codePoint <= 0x0D);
    return platform::unicode::isWhiteSpace(codePoint);
}

std::string_view trim(std::string_view text) {
    // From each end inwards, so a long span costs only its white space.
    std::size_t first = 0;
    while (first < text.size()) {
        std::size_t next = first;
        if (!isWhiteSpace(platform::unicode::decodeNext(text, next))) break;
        first = next;
    }
    std::size_t last = text.size();
    while (last > first) {
        std::size_t begin = last - 1;
        while (begin > first && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
        std::size_t end = begin;
        // A character that does not end exactly here is ill-formed, and no white space.
        if (!isWhiteSpace(platform::unicode::decodeNext(text, end)) || end != last) break;
        last = begin;
    }
    return text.substr(first, last - first);
}

std::string lowercase(std::string_view text) {
    return platform::unicode::lowercased(text);
}

std::size_t countWords(std::string_view text) {
    std::size_t count = 0;
    forEachWord(text, [&](std::string_view) { ++count; });
    return count;
}

std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace verbalith
