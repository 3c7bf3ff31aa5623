#include "verbalith/core/text.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"

namespace verbalith {

bool isWhiteSpace(char32_t codePoint) {
    return platform::unicode::isWhiteSpace(codePoint);
}

std::string_view trim(std::string_view text) {
    std::size_t first = std::string_view::npos;
    std::size_t last = 0;
    forEachCharacter(text, [&](std::size_t begin, std::size_t end, char32_t codePoint) {
        if (isWhiteSpace(codePoint)) return;
        if (first == std::string_view::npos) first = begin;
        last = end;
    });
    if (first == std::string_view::npos) return text.substr(text.size());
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
