#include "verbalith/itn/es/telephone.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/es/cardinal.hpp"

namespace verbalith::itn::es::telephone {

namespace {

using Words = std::span<const std::string_view>;

std::optional<Int128> numberOf(Words words) {
    return cardinal::words_to_number(joinWords(words));
}

// The digits of the words, or nothing when a word is neither a digit, a count of ten
// to 99, nor "triple" before a digit.
std::optional<std::string> digitsOf(Words words) {
    std::string digits;
    for (std::size_t i = 0; i < words.size();) {
        if (words[i] == "triple" && i + 1 < words.size()) {
            if (const std::optional<std::int64_t> d = single_digit(words[i + 1])) {
                digits.append(3, static_cast<char>('0' + *d));
                i += 2;
                continue;
            }
        }
        if (i + 2 < words.size() && words[i + 1] == "y") {
            const std::optional<Int128> tens = numberOf(words.subspan(i, 3));
            if (tens && *tens >= 10 && *tens <= 99) {
                digits += decimalString(*tens);
                i += 3;
                continue;
            }
        }
        if (const std::optional<Int128> n = cardinal::words_to_number(words[i])) {
            if (*n < 0 || *n > 99) return std::nullopt;
            digits += decimalString(*n);
        } else if (const std::optional<std::int64_t> d = single_digit(words[i])) {
            digits += static_cast<char>('0' + *d);
        } else {
            return std::nullopt;
        }
        ++i;
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}

std::string grouped(std::string_view d) {
    const auto piece = [d](std::size_t from, std::size_t count) { return std::string(d.substr(from, count)); };
    switch (d.size()) {
    case 7: return piece(0, 3) + "-" + piece(3, 4);
    case 8: return piece(0, 4) + "-" + piece(4, 4);
    case 9: return piece(0, 3) + "-" + piece(3, 3) + "-" + piece(6, 3);
    case 10: return piece(0, 3) + "-" + piece(3, 3) + "-" + piece(6, 4);
    default: return std::string(d);
    }
}

// A word that can follow a country code.
bool startsDigits(std::string_view word) {
    return single_digit(word) || cardinal::words_to_number(word) || word == "triple";
}

}  // namespace

std::optional<std::int64_t> single_digit(std::string_view word) {
    return cardinal::word_to_digit(word);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string text = lowercase(trim(span));
    if (text.find(' ') == std::string::npos) return std::nullopt;
    const std::vector<std::string_view> all = splitWords(text);
    Words phone(all);
    std::optional<Int128> extension;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] != "extensi\xC3\xB3n") continue;
        if ((extension = numberOf(phone.subspan(i + 1)))) {
            phone = phone.first(i);
            break;
        }
    }
    if (phone.empty()) return std::nullopt;

    std::optional<std::string> country;
    if (phone.size() >= 2 && phone[0] == "m\xC3\xA1s") {
        if (const std::optional<std::int64_t> d = single_digit(phone[1])) {
            country = decimalString(Int128{*d});
            phone = phone.subspan(2);
        } else {
            for (std::size_t k = std::min<std::size_t>(3, phone.size() - 1); k >= 1; --k) {
                const std::optional<Int128> code = numberOf(phone.subspan(1, k));
                if (!code || *code < 10 || *code > 999 || k + 1 >= phone.size() || !startsDigits(phone[k + 1])) continue;
                country = decimalString(*code);
                phone = phone.subspan(k + 1);
                break;
            }
        }
    }
    const std::optional<std::string> digits = digitsOf(phone);
    if (!digits) return std::nullopt;
    std::string out = country ? "+" + *country + "-" + grouped(*digits) : grouped(*digits);
    if (extension) out += " ext. " + decimalString(*extension);
    return out;
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    std::optional<std::string> written = parse(span);
    if (!written) return std::nullopt;
    std::string_view number = *written;
    number = number.substr(0, number.find(" ext. "));
    if (number.starts_with('+')) number.remove_prefix(std::min(number.size(), number.find('-') + 1));
    constexpr std::size_t shortestNumber = 7;
    if (static_cast<std::size_t>(std::count_if(number.begin(), number.end(), isAsciiDigit)) < shortestNumber) return std::nullopt;
    return written;
}

}  // namespace verbalith::itn::es::telephone
