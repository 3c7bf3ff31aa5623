#include "verbalith/itn/shared/prime_marks.hpp"

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

namespace {

// The same mark before the word at `begin` opens a quote that the mark after it closes:
// one that no letter or digit stands before, with one after it ("'acht'", ";\"deux\"").
bool closesQuote(std::string_view text, std::size_t begin, char mark) {
    const std::size_t open = text.rfind(mark, begin == 0 ? 0 : begin - 1);
    if (begin == 0 || open == std::string_view::npos) return false;
    return (open == 0 || !isWordByte(text[open - 1])) && open + 1 < text.size() && isWordByte(text[open + 1]);
}

}  // namespace

std::string write_digits_before_primes(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf) {
    for (std::size_t at = text.find_first_of("'\""); at != std::string::npos; at = text.find_first_of("'\"", at + 1)) {
        // "l'acht", "it's": a mark between letters joins them.
        if (at == 0 || !isWordByte(text[at - 1]) || (at + 1 < text.size() && isWordByte(text[at + 1]))) continue;
        std::size_t begin = at;
        while (begin > 0 && isWordByte(text[begin - 1])) --begin;
        // "/dev/null'", "a.acht'": the end of a path or a name, no word of its own.
        if (begin > 0 && std::string_view(" \t([{").find(text[begin - 1]) == std::string_view::npos) continue;
        const std::optional<char> digit = digitOf(lowercase(std::string_view(text).substr(begin, at - begin)));
        if (!digit || closesQuote(text, begin, text[at])) continue;
        text.replace(begin, at - begin, 1, *digit);
        at = begin + 1;
    }
    return text;
}

}  // namespace verbalith::itn
