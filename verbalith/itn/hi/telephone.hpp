// Hindi spoken-to-written telephone numbers, after the cardinal pass has written
// each digit word as a Devanagari digit: digits said one by one join into one number
// ("९ ८ ७ ६"), and so do the groups of a whole number ("९८७ ६५४ ३२१०" is
// "९८७६५४३२१०"), but two numbers said side by side stay two ("२० २५ लोग"); a plus
// word writes the country code apart ("प्लस ९ १ ९ ८ ७ ६" is "+९१ ९८७६"), English
// digit words are read too.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::hi::telephone {

// "zero" to "nine", lower case only: the Devanagari digit.
std::optional<std::string> english_digit_to_devanagari(std::string_view word);

// The digit words from the position joined, when that makes 4 digits or more; and
// the number of words taken.
std::optional<std::pair<std::string, std::size_t>> try_concat_devanagari_digits(std::span<const std::string_view> words,
                                                                                std::size_t position);

// A non-empty word of Devanagari digits only.
bool is_digit_word(std::string_view word);

// The number of Devanagari digits of a digit word.
std::size_t digit_count(std::string_view word);

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::telephone
