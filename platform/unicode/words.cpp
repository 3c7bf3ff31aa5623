#include "platform/unicode/words.hpp"

namespace platform::unicode {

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
