// Spanish spoken-to-written telephone numbers: "triple cinco uno dos tres cuatro" is
// "555-1234", "más treinta y cuatro seis uno dos ..." "+34-612-345-678", "... extensión
// doce" "... ext. 12". Digits come one by one, as "triple" or as tens ("treinta y dos").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::es::telephone {

// "cero" to "nueve" (with "un" and "una") to their digit.
std::optional<std::int64_t> single_digit(std::string_view word);

std::optional<std::string> parse(std::string_view span);

// `parse` for a window of a sentence, where a telephone number has seven digits or more
// besides its country code and extension: fewer are numbers said one after the other
// ("veinte treinta" is 20 and 30, never 2030).
std::optional<std::string> parse_in_sentence(std::string_view span);

}  // namespace verbalith::itn::es::telephone
