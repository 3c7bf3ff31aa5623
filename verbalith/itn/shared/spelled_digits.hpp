// A number written in digits in front of a scale word inside a spoken sentence ("3
// million dollars", "2,5 millones de euros"), as speech recognizers write it. The
// readers read spoken numbers only, so such a number is said in words first and the
// window is read as the speaker would have said it: one number, never the digits and
// a second number for the scale word.
//
// Pure functions over constant tables; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn {

// How a language says a number it reads before a scale word.
struct DigitSpeller {
    bool (*isScale)(std::string_view lowered);  // "million", "millones"
    std::string (*belowThousand)(int n);        // 0 to 999 in words
    std::string_view pointWord;                 // said for a "." between digits
    std::string_view commaWord;                 // said for a "," between digits; empty: "," is no decimal mark
    // The currency said after the scale word for a sign written before the digits
    // ("$3 million" is "three million dollars"); empty for a sign it does not say.
    std::string_view (*currencyOf)(std::string_view sign) = nullptr;
};

// A word of ASCII digits with at most one decimal mark of the speller's followed by
// digits ("3", "2.5", "1,5"), whose whole part is below 1000: its words.
std::optional<std::string> spell_written_number(std::string_view word, const DigitSpeller& speller);

// The window with each such number that stands right before a scale word said in
// words ("3 million" is "three million"), or nothing when it holds none.
std::optional<std::string> spell_digits_before_scale(std::string_view window, const DigitSpeller& speller);

// A run that begins with a scale word also takes the number written in digits right
// before it, so the scanner reads the two as one number.
void join_digits_before_scale(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs,
                              const DigitSpeller& speller);

// The chain's answer for a window that holds such a number, read as spoken; the chain
// on the window itself for any other. A reading that only changes letter case, or
// keeps a spelled number in words, is no answer.
std::optional<RankedResult> read_as_spoken(std::string_view window, const DigitSpeller& speller,
                                           const WindowChain& chain);

}  // namespace verbalith::itn
