#include "verbalith/itn/shared/versus_word.hpp"

namespace verbalith::itn {

namespace {

bool isLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// A word of lower-case Latin letters only, as the other words of a sentence said in pinyin
// or romaji are ("san", "ji"); "%1", "'A'", "Python" and "東京" are none.
bool lowerCaseWord(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word)
        if (!isLowerLetter(c)) return false;
    return true;
}

}  // namespace

std::string write_versus_word(std::string_view text, std::string_view word) {
    const std::string spaced = " " + std::string(word) + " ";
    std::size_t at = text.find(spaced);
    if (at == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t copied = 0;
    for (; at != std::string_view::npos; at = text.find(spaced, at + 1)) {
        const std::size_t after = at + spaced.size();
        if (at == 0 || after >= text.size()) continue;
        const std::size_t before = text.rfind(' ', at - 1);
        const std::size_t beforeBegin = before == std::string_view::npos ? 0 : before + 1;
        const std::size_t next = text.find(' ', after);
        const std::size_t nextEnd = next == std::string_view::npos ? text.size() : next;
        if (lowerCaseWord(text.substr(beforeBegin, at - beforeBegin)) || lowerCaseWord(text.substr(after, nextEnd - after))) continue;
        out.append(text, copied, at - copied);
        out += " vs. ";
        copied = after;
    }
    out.append(text, copied);
    return out;
}

}  // namespace verbalith::itn
