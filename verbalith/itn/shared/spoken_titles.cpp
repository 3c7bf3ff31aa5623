#include "verbalith/itn/shared/spoken_titles.hpp"

namespace verbalith::itn {

namespace {

bool isLowerLatin(char c) {
    return c >= 'a' && c <= 'z';
}

bool isLatinLetterOrDigit(char c) {
    return isLowerLatin(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string_view write_spoken_titles(std::string_view text, std::string& store, std::span<const SpokenTitle> titles) {
    std::string out;
    std::size_t copied = 0;
    // Looked up at each space before a capital, which Chinese and Japanese text rarely holds.
    for (std::size_t space = text.find(' '); space != std::string_view::npos; space = text.find(' ', space + 1)) {
        if (space == 0 || space + 1 >= text.size() || text[space + 1] < 'A' || text[space + 1] > 'Z') continue;
        std::size_t begin = space;
        while (begin > copied && isLowerLatin(text[begin - 1])) --begin;
        if (begin == space || (begin > 0 && isLatinLetterOrDigit(text[begin - 1]))) continue;
        // A lower-case word before: the title is a word of a sentence said in Latin letters.
        if (begin >= 2 && text[begin - 1] == ' ' && isLowerLatin(text[begin - 2])) continue;
        const std::string_view word = text.substr(begin, space - begin);
        for (const SpokenTitle& title : titles) {
            if (word != title.said) continue;
            out.append(text, copied, begin - copied);
            out += title.written;
            copied = space;
            break;
        }
    }
    if (copied == 0) return text;
    out.append(text, copied);
    return store = std::move(out);
}

}  // namespace verbalith::itn
