#include "platform/unicode/words.hpp"

namespace platform::unicode {

bool detail::nonAsciiWhiteSpace(std::string_view text, std::size_t& position) {
    const auto byte = static_cast<unsigned char>(text[position]);
    // Only these leads begin a white space (U+0085, U+00A0, U+1680, U+2000..U+205F, U+3000).
    if (byte == 0xC2 || byte == 0xE1 || byte == 0xE2 ||
        (byte == 0xE3 && position + 2 < text.size() && text[position + 1] == '\x80' && text[position + 2] == '\x80')) {
        return isWhiteSpace(decodeNext(text, position));
    }
    // Any other character, or an ill-formed part, is a word's: its continuation bytes can
    // neither be white space nor begin a character that is, so they are skipped without
    // decoding (Devanagari, kana and Han go by here).
    ++position;
    while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
    return false;
}

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    forEachWord(text, [&words](std::string_view word) { words.push_back(word); });
    return words;
}

std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace platform::unicode
