#include "verbalith/itn/hi/address.hpp"

#include <optional>
#include <vector>

#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/telephone.hpp"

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

}  // namespace

std::string process(std::string_view text) {
    const std::vector<std::string_view> words = cardinal::split_words(text);
    if (words.empty()) return std::string(text);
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
                joined += words[j++];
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
