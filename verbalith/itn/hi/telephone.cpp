#include "verbalith/itn/hi/telephone.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"

namespace verbalith::itn::hi::telephone {

namespace {

constexpr std::string_view englishDigits[] = {"zero", "one", "two",   "three", "four",
                                              "five", "six", "seven", "eight", "nine"};
constexpr std::size_t shortestNumber = 4;  // digits
constexpr std::size_t digitBytes = 3;      // every Devanagari digit is three bytes in UTF-8

bool isPlusWord(std::string_view word) {
    return word == "+" || word == "plus" || word == "प्लस";
}

}  // namespace

bool is_digit_word(std::string_view word) {
    if (word.empty() || word.size() % digitBytes != 0) return false;
    for (std::size_t k = 0; k < word.size(); k += digitBytes) {
        const auto b = [&](std::size_t n) { return static_cast<unsigned char>(word[k + n]); };
        if (b(0) != 0xE0 || b(1) != 0xA5 || b(2) < 0xA6 || b(2) > 0xAF) return false;
    }
    return true;
}

std::optional<std::string> english_digit_to_devanagari(std::string_view word) {
    const auto found = std::find(std::begin(englishDigits), std::end(englishDigits), word);
    if (found == std::end(englishDigits)) return std::nullopt;
    return cardinal::to_devanagari_digit(static_cast<int>(found - std::begin(englishDigits)));
}

std::size_t digit_count(std::string_view word) {
    return word.size() / digitBytes;
}

namespace {

// The digit words from the position joined when they are a telephone number without a
// plus: 4 digits or more said one by one, or groups of 3 digits or more that make a
// whole number of 10 digits or more. Neighbouring numbers such as "२० २५" are none.
std::optional<std::pair<std::string, std::size_t>> telephoneDigits(std::span<const std::string_view> words,
                                                                  std::size_t position) {
    std::optional<std::pair<std::string, std::size_t>> digits = try_concat_devanagari_digits(words, position);
    if (!digits) return std::nullopt;
    const std::span<const std::string_view> groups = words.subspan(position, digits->second);
    const auto everyGroup = [&](auto test) { return std::all_of(groups.begin(), groups.end(), test); };
    constexpr std::size_t wholeNumber = 10, shortestGroup = 3;
    if (everyGroup([](std::string_view g) { return digit_count(g) == 1; })) return digits;
    if (digit_count(digits->first) >= wholeNumber && everyGroup([](std::string_view g) { return digit_count(g) >= shortestGroup; })) {
        return digits;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> try_concat_devanagari_digits(std::span<const std::string_view> words,
                                                                                std::size_t position) {
    std::string digits;
    std::size_t end = position;
    for (; end < words.size() && is_digit_word(words[end]); ++end) digits += words[end];
    if (digits.size() < shortestNumber * digitBytes) return std::nullopt;
    return std::pair{digits, end - position};
}

namespace {

std::optional<cardinal::WordsTaken> telephoneAt(std::span<const std::string_view> words, std::size_t i,
                                                std::span<const std::string>) {
    if (isPlusWord(words[i])) {
        if (const auto digits = try_concat_devanagari_digits(words, i + 1)) {
            const std::string_view d = digits->first;
            const std::size_t code = 2 * digitBytes;
            return cardinal::WordsTaken{"+" + std::string(d.substr(0, code)) + " " + std::string(d.substr(code)),
                                        i + 1 + digits->second};
        }
    }
    if (const auto digits = telephoneDigits(words, i)) return cardinal::WordsTaken{digits->first, i + digits->second};
    std::string spelled;
    std::size_t end = i;
    for (; end < words.size(); ++end) {
        const std::optional<std::string> digit = english_digit_to_devanagari(words[end]);
        if (!digit) break;
        spelled += *digit;
    }
    if (end - i >= shortestNumber) return cardinal::WordsTaken{std::move(spelled), end};
    return std::nullopt;
}

}  // namespace

std::string process(std::string_view text) {
    return cardinal::rewrite_words(text, &telephoneAt);
}

}  // namespace verbalith::itn::hi::telephone
