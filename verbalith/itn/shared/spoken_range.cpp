#include "verbalith/itn/shared/spoken_range.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}

std::optional<Int128> side(std::string_view words, const SpokenRangeRules& rules) {
    words = trim(words);
    if (std::find(rules.zeros.begin(), rules.zeros.end(), words) != rules.zeros.end()) return Int128{0};
    return rules.read(words);
}

}  // namespace

std::optional<std::string> read_spoken_range(std::string_view window, const SpokenRangeRules& rules) {
    if (window.find('-') == std::string_view::npos) return std::nullopt;  // the path of nearly every window
    const std::string lowered = lowercase(trim(window));
    const std::string_view text = lowered;
    std::optional<std::string> found;
    for (std::size_t at = text.find('-'); at != std::string_view::npos; at = text.find('-', at + 1)) {
        if (at == 0 || at + 1 == text.size()) continue;
        // Glued to both words ("zwoelf-achtzehn"), or a dash between them ("neuf - dix-sept").
        const bool glued = isLetter(text[at - 1]) && isLetter(text[at + 1]);
        const bool spaced = text[at - 1] == ' ' && text[at + 1] == ' ';
        if (!glued && !spaced) continue;
        if (glued && rules.joinsNumber && rules.joinsNumber(text, at)) continue;
        const std::optional<Int128> first = side(text.substr(0, at), rules);
        const std::optional<Int128> last = first ? side(text.substr(at + 1), rules) : std::nullopt;
        if (!last) continue;
        if (found) return std::nullopt;
        found = decimalString(*first) + (spaced ? " - " : "-") + decimalString(*last);
    }
    return found;
}

}  // namespace verbalith::itn
