#include "verbalith/itn/shared/zone_offsets.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

namespace {

struct Word {
    std::size_t begin;
    std::size_t end;
};

std::vector<Word> wordsOf(std::string_view text) {
    std::vector<Word> words;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && text[at] == ' ') ++at;
        const std::size_t begin = at;
        while (at < text.size() && text[at] != ' ') ++at;
        if (at > begin) words.push_back({begin, at});
    }
    return words;
}

bool allDigits(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string write_zone_offsets(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf,
                               std::span<const std::string_view> clockEnds, std::span<const std::string_view> minus) {
    // Most sentences hold no sign's word: they are not cut into words.
    if (text.find("plus") == std::string::npos && text.find('+') == std::string::npos &&
        std::none_of(minus.begin(), minus.end(), [&text](std::string_view m) { return text.find(m) != std::string::npos; })) {
        return text;
    }
    const std::vector<Word> words = wordsOf(text);
    const auto at = [&](std::size_t i) { return std::string_view(text).substr(words[i].begin, words[i].end - words[i].begin); };
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 1; i + 4 < words.size(); ++i) {
        const std::string_view sign = at(i);
        const bool plus = sign == "plus" || sign == "+";
        if (!plus && std::find(minus.begin(), minus.end(), sign) == minus.end()) continue;
        // After a clock: its own last word, or its minutes after the hour's mark ("20 h 15").
        const std::string_view before = at(i - 1);
        const bool afterClock = std::find(clockEnds.begin(), clockEnds.end(), before) != clockEnds.end() ||
                                (allDigits(before) && i >= 2 && std::find(clockEnds.begin(), clockEnds.end(), at(i - 2)) != clockEnds.end());
        if (!afterClock) continue;
        std::string digits;
        for (std::size_t k = i + 1; k <= i + 4; ++k) {
            const std::optional<char> digit = digitOf(lowercase(at(k)));
            if (!digit) break;
            digits += *digit;
        }
        // Four digits, and no fifth: the offset's hours and minutes.
        if (digits.size() != 4 || (i + 5 < words.size() && digitOf(lowercase(at(i + 5))))) continue;
        out.append(text, copied, words[i].begin - copied);
        out += plus ? '+' : '-';
        out += digits;
        copied = words[i + 4].end;
        i += 4;
    }
    if (copied == 0) return text;
    out.append(text, copied, std::string::npos);
    return out;
}

}  // namespace verbalith::itn
