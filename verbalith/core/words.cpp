#include "verbalith/core/words.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith {

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    forEachWord(text, [&words](std::string_view word) { words.push_back(word); });
    return words;
}

std::string joinWords(std::span<const std::string_view> words) {
    std::string out;
    for (const std::string_view word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

}  // namespace verbalith
