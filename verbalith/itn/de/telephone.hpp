// German spoken-to-written telephone numbers, told digit by digit: "null drei null eins
// zwei drei vier" is "030-1234"; from ten digits the first four are the area code,
// "(0301) 2345-6789". Only digit words are read: "zwo" or "zwanzig" decline the span.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::de::telephone {

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// '0' to '9' for a lower-case digit word, in its own spelling or as the spoken side
// writes it ("fuenf"); nothing for any other word.
std::optional<char> digit_of(std::string_view word);

}  // namespace verbalith::itn::de::telephone
