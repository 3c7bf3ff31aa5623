

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/address.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/telephone.hpp"
#include <algorithm>
#include <optional>
#include <vector>

namespace verbalith::itn::hi::address {

namespace {

using telephone::is_digit_word;

// Digits followed by one ",", at least one digit.
bool isDigitsWithComma(std::string_view word) {
    return word.size() > 1 && word.back() == ',' && is_digit_word(word.substr(0, word.size() - 1));
}

bool isDigitToken(std::string_view word) {
    return is_digit_word(word) || isDigitsWithComma(word);
}

std::optional<char> separatorOf(std::string_view word) {
    if (word == "-" || word == "हाइफन" || word == "हाइफ़न") return '-';
    if (word == "/" || word == "बटा") return '/';
    return std::nullopt;
}

std::string_view digitsOf(std::string_view token) {
    return isDigitsWithComma(token) ? token.substr(0, token.size() - 1) : token;
}

// apart[j]: digit tokens j and j + 1 stand side by side but are two numbers. Only digits
// said one by one, three or more ("एक दो तीन"), join without a separator; two digits
// ("दो तीन दिन") or numbers of several digits ("२० २५") are numbers of their own.
std::vector<bool> numbersApart(const std::vector<std::string_view>& words) {
    std::vector<bool> apart(words.size(), false);
    for (std::size_t begin = 0; begin < words.size();) {
        if (!is_digit_word(words[begin])) {
            ++begin;
            continue;
        }
        std::size_t end = begin + 1;
        while (end < words.size() && is_digit_word(words[end - 1]) && isDigitToken(words[end])) ++end;
        const bool digitByDigit = std::all_of(words.begin() + static_cast<std::ptrdiff_t>(begin),
                                              words.begin() + static_cast<std::ptrdiff_t>(end),
                                              [](std::string_view w) { return telephone::digit_count(digitsOf(w)) == 1; });
        // After "नंबर" ("फ्लैट नंबर पाँच पाँच") two digits said one by one are one number too.
        const bool afterNumberWord = begin > 0 && (words[begin - 1] == "नंबर" || words[begin - 1] == "नम्बर");
        const std::size_t fewestDigits = afterNumberWord ? 2 : 3;
        if (!(digitByDigit && end - begin >= fewestDigits)) {
            for (std::size_t j = begin; j + 1 < end; ++j) apart[j] = true;
        }
        begin = end;
    }
    return apart;
}

}  // namespace

std::string process(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::string(text);
    const std::vector<bool> apart = numbersApart(words);
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < words.size()) {
        if (!isDigitToken(words[i])) {
            pieces.emplace_back(words[i++]);
            continue;
        }
        std::string joined;
        std::size_t j = i;
        while (j < words.size()) {
            if (is_digit_word(words[j])) {
                joined += words[j];
                if (apart[j++]) break;
            } else if (isDigitsWithComma(words[j])) {
                joined += words[j++];  // the comma ends the number and stays after it
                break;
            } else if (const std::optional<char> separator = separatorOf(words[j]);
                       separator && j + 1 < words.size() && isDigitToken(words[j + 1])) {
                joined.push_back(*separator);
                ++j;
            } else {
                break;
            }
        }
        pieces.push_back(std::move(joined));
        i = j;
    }
    return cardinal::join_words(pieces);
}

}  // namespace verbalith::itn::hi::address
