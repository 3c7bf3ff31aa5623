#include "verbalith/core/words.hpp"

#include <algorithm>

#include "platform/unicode/words.hpp"

namespace verbalith {

std::vector<std::string_view> splitWords(std::string_view text) { return platform::unicode::splitWords(text); }

std::string joinWords(std::span<const std::string_view> words) {
    std::string out;
    for (const std::string_view word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

std::string joinWords(std::span<const std::string_view> words, std::size_t first, std::size_t last) {
    last = std::min(last, words.size());
    if (first >= last) return {};
    return joinWords(words.subspan(first, last - first));
}

}  // namespace verbalith
