#include "verbalith/core/words.hpp"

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

}  // namespace verbalith
