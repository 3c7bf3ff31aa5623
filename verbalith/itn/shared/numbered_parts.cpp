#include "verbalith/itn/shared/numbered_parts.hpp"

#include <vector>

#include "verbalith/core/words.hpp"

namespace verbalith::itn {

namespace {

// Digits, or parts already joined by points ("168.1.1").
bool isNumber(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos) return false;
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '.') return false;
    }
    return true;
}

// A word and the closing marks glued to it ("vier." → "vier", ".").
std::pair<std::string_view, std::string_view> withoutClosingMarks(std::string_view word) {
    std::size_t end = word.size();
    while (end > 0 && std::string_view(".,;:!?)]\"'").find(word[end - 1]) != std::string_view::npos) --end;
    return {word.substr(0, end), word.substr(end)};
}

}  // namespace

std::string write_numbered_parts(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf,
                                 std::string_view point) {
    // Asked of every sentence: most hold no point between words.
    if (text.find(" . ") == std::string::npos && (point.empty() || text.find(point) == std::string::npos)) return text;
    const std::vector<std::string_view> words = splitAtSpaces(text);
    const auto digitsOf = [&](std::string_view word) -> std::optional<std::string> {
        if (isNumber(word)) return std::string(word);
        if (const std::optional<char> digit = digitOf(word)) return std::string(1, *digit);
        return std::nullopt;
    };
    std::string out;
    for (std::size_t i = 0; i < words.size();) {
        const auto emit = [&](std::string_view piece) {
            if (!out.empty() || i > 0) out += ' ';
            out += piece;
        };
        // The first part, after any opening mark.
        const std::string_view word = words[i];
        std::size_t lead = 0;
        while (lead < word.size() && std::string_view("([\"'").find(word[lead]) != std::string_view::npos) ++lead;
        // An appendix's capital ("A . drei" is A.3) or a number.
        const std::string_view core = word.substr(lead);
        const bool capital = core.size() == 1 && core[0] >= 'A' && core[0] <= 'Z';
        const std::optional<std::string> first = capital ? std::optional<std::string>(std::string(core)) : digitsOf(core);
        std::string written;
        std::string_view trail;
        std::size_t next = i + 1;
        if (first) {
            written = std::string(word.substr(0, lead)) + *first;
            while (next + 1 < words.size() && (words[next] == "." || (!point.empty() && words[next] == point))) {
                // A later part: a number, or digit words up to a closing mark or a word of another kind.
                std::string part;
                std::size_t j = next + 1;
                std::string_view closing;
                while (j < words.size()) {
                    const auto [core, marks] = withoutClosingMarks(words[j]);
                    const std::optional<std::string> digits = digitsOf(core);
                    if (!digits || (isNumber(core) && !part.empty())) break;
                    part += *digits;
                    ++j;
                    if (isNumber(core) || !marks.empty()) {
                        closing = marks;
                        break;
                    }
                }
                if (part.empty()) break;
                written += '.';
                written += part;
                trail = closing;
                next = j;
                if (!closing.empty()) break;
            }
        }
        if (!first || next == i + 1) {
            emit(word);
            ++i;
            continue;
        }
        emit(written + std::string(trail));
        i = next;
    }
    return out;
}

}  // namespace verbalith::itn
