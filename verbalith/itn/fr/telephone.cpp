#include "verbalith/itn/fr/telephone.hpp"

#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/fr/cardinal.hpp"

namespace verbalith::itn::fr::telephone {

std::optional<std::int64_t> parse_single_digit(std::string_view word) {
    constexpr std::pair<std::string_view, std::int64_t> digits[] = {
        {"zero", 0}, {"z\xC3\xA9ro", 0}, {"un", 1}, {"une", 1}, {"deux", 2}, {"trois", 3},
        {"quatre", 4}, {"cinq", 5}, {"six", 6}, {"sept", 7}, {"huit", 8}, {"neuf", 9},
    };
    for (const auto& [spoken, digit] : digits) {
        if (word == spoken) return digit;
    }
    return std::nullopt;
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    // Most spans open with a word that is no digit, no number below a hundred and no "double".
    if (const auto first = asciiFirstWord(text); first && *first != "double" && *first != "triple" &&
                                                  !parse_single_digit(*first)) {
        const std::optional<Int128> n = cardinal::words_to_number(*first);
        if (!n || *n < 0 || *n > 99) return std::nullopt;
    }
    const std::vector<std::string_view> words = splitWords(text);
    std::string digits;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if ((word == "double" || word == "triple") && i + 1 < words.size()) {
            if (const std::optional<std::int64_t> d = parse_single_digit(words[i + 1])) {
                digits.append(word == "double" ? 2 : 3, static_cast<char>('0' + *d));
                ++i;
                continue;
            }
        }
        if (const std::optional<std::int64_t> d = parse_single_digit(word)) {
            digits += static_cast<char>('0' + *d);
            continue;
        }
        const std::optional<Int128> n = cardinal::words_to_number(word);
        if (!n || *n < 0 || *n > 99) return std::nullopt;
        digits += decimalString(*n);
    }
    if (digits.size() < 6) return std::nullopt;
    if (digits.size() == 9) digits.insert(digits.begin(), '0');
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (i > 0) out += ' ';
        out += digits.substr(i, 2);
    }
    return out;
}

}  // namespace verbalith::itn::fr::telephone
