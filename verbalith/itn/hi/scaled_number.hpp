// Hindi numbers before a scale word that the readers would otherwise read as two
// numbers: one written in digits, as speech recognizers write it ("3 करोड़", "2.5
// लाख"), or one spoken with a decimal point ("दो दशमलव पांच करोड़"). The first pass
// of Hindi ITN says each of them as the whole number it is, in words ("2.5 करोड़" is
// "दो करोड़ पचास लाख"), so the passes after read it as one amount, measure or number.
//
// Pure functions over constant tables; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace verbalith::itn::hi::scaled_number {

// A whole number from 1 up in Hindi number words by the Indian scale ("दो करोड़ पचास
// लाख"), as the cardinal reader reads it back.
std::string to_words(std::int64_t n);

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::scaled_number
