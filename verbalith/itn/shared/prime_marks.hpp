// A digit's word with a prime glued to it ("acht'", "huit'", "fuenf\""): an organ stop's
// feet, an arc's minutes or a length in inches, which the readers leave as a word since
// they keep the digits' words: written back as the digit, "8'". A word between quotes
// ("'acht'") is quoted, no measure.
//
// Pure function; any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn {

// `digitOf` gives '0' to '9' for a lower-case digit word.
std::string write_digits_before_primes(std::string text, const std::function<std::optional<char>(std::string_view lowered)>& digitOf);

}  // namespace verbalith::itn
