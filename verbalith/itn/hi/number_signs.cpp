#include "verbalith/itn/hi/number_signs.hpp"

#include <vector>

#include "verbalith/core/words.hpp"

namespace verbalith::itn::hi {

namespace {

constexpr std::string_view minusWord = "ऋण";

// Devanagari digits (U+0966 to U+096F, E0 A5 A6 to E0 A5 AF), with one point between them.
bool isDevanagariNumber(std::string_view word) {
    bool digitBefore = false, point = false;
    for (std::size_t at = 0; at < word.size();) {
        if (word[at] == '.') {
            if (!digitBefore || point) return false;
            point = true;
            digitBefore = false;
            ++at;
            continue;
        }
        if (at + 3 > word.size() || word.substr(at, 2) != "\xE0\xA5") return false;
        const auto last = static_cast<unsigned char>(word[at + 2]);
        if (last < 0xA6 || last > 0xAF) return false;
        digitBefore = true;
        at += 3;
    }
    return digitBefore;
}

}  // namespace

std::string write_number_signs(std::string_view text) {
    if (text.find(minusWord) == std::string_view::npos) return std::string(text);
    const std::vector<std::string_view> words = splitAtSpaces(text);
    std::string out;
    bool changed = false;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) out += ' ';
        // The number may close a clause or a bracket ("ऋण ४,", "ऋण ८]").
        const auto numberOf = [](std::string_view word) {
            const std::size_t end = word.find_last_not_of(",.;:!?)]");
            return end == std::string_view::npos ? std::string_view() : word.substr(0, end + 1);
        };
        if (words[k] == minusWord && k + 1 < words.size() && isDevanagariNumber(numberOf(words[k + 1]))) {
            out += '-';
            out += words[++k];
            changed = true;
            continue;
        }
        out += words[k];
    }
    return changed ? out : std::string(text);
}

}  // namespace verbalith::itn::hi
