// A telephone number is read aloud digit by digit, group by group, with a comma between
// the groups ("null drei null, eins zwei drei vier fuenf sechs sieben", "zero un, deux
// trois, quatre cinq"); written back, its digits stand in the same groups.
//
// Pure function; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn {

struct DigitGroupWords {
    std::optional<char> (*digitOf)(std::string_view lowered);  // '0' to '9' for a digit word
    std::string_view plus[2];                                  // the words of a leading "+"
    std::string_view joint;                                    // written between two groups
    std::string_view decimal[2] = {};                          // the words of a decimal point
};

// Whether digit groups a comma apart make one number: not when they are all single
// digits (a list, "one, two, three") or all of one length above four (numbers of their
// own, bug numbers "three eight six six six, three eight six eight three"), unless a
// country code opens them; a telephone number's groups, a version's ("20080720-1") and a
// range of years ("1785-1859") do.
bool groups_make_one_number(const std::vector<std::string>& groups, bool plus);

// "030-1234567", "+33 1 23 45 67 89" for a window that is nothing but two or more groups
// of digit words a comma apart, seven digits or more, the first perhaps after a plus
// word; nothing for any other window, nor for groups all of one digit (a list) or all
// of one length above four (numbers of their own).
std::optional<std::string> read_digit_groups(std::string_view window, const DigitGroupWords& words);

// Such groups become one run of their own, so the scanner reads the whole number even
// where it is longer than a window ("plus trois trois, un, deux trois, …"). Digits
// after a decimal point word are its fraction, the comma after them the list's ("null
// komma fuenf null null null null null, eins komma null").
void join_digit_groups(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const DigitGroupWords& words);

// A decimal said digit by digit after its point word, longer than the longest window,
// is one run from its whole number (the run that ends at the point word) to its last
// digit, so the scanner reads it whole ("minus null komma sechs sieben neun ... sechs").
// A unit after it that `unitWord` knows (lower case) joins the run where the windows
// could not hold the two: alone, "secondes" would be read as an ordinal.
void join_decimal_fractions(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const DigitGroupWords& words,
                            std::size_t longestWindow, bool (*unitWord)(std::string_view lowered) = nullptr);

}  // namespace verbalith::itn
