#include "verbalith/itn/shared/spoken_titles.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::itn {

namespace {

bool isLatinLetterOrDigit(char c) {
    return isAsciiLower(c) || isAsciiUpper(c) || isAsciiDigit(c);
}

}  // namespace

namespace detail {

std::string_view writeSpokenTitlesFrom(std::string_view text, std::size_t space, std::string& store,
                                       std::span<const SpokenTitle> titles) {
    std::string out;
    std::size_t copied = 0;
    // Looked up only where a lower-case letter and a capital stand either side of a space,
    // which Chinese and Japanese text rarely holds: the words are compared there alone.
    for (; space != std::string_view::npos; space = text.find(' ', space + 1)) {
        if (space == 0 || space + 1 >= text.size() || !isAsciiUpper(text[space + 1]) || !isAsciiLower(text[space - 1])) continue;
        std::size_t begin = space - 1;
        while (begin > copied && isAsciiLower(text[begin - 1])) --begin;
        if (begin > 0 && isLatinLetterOrDigit(text[begin - 1])) continue;
        // A lower-case word before: the title is a word of a sentence said in Latin letters.
        if (begin >= 2 && text[begin - 1] == ' ' && isAsciiLower(text[begin - 2])) continue;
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

}  // namespace detail

}  // namespace verbalith::itn
