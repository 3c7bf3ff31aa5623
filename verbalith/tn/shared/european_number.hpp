// A number as German, Spanish and French write it: the decimal comma ("2,5"), and
// digits grouped by threes with full stops ("1.000.000") or spaces (U+0020, U+00A0,
// U+202F: "1 000"). A reader also meets the English marks ("$5.50", "1,234,567",
// "1,234.5"), and reads them as the marks' positions say:
//   - a lone comma is the decimal point; two commas or more group digits;
//   - a full stop before exactly three digits after one to three digits ("1.000"), or
//     any full stops between groups of three, group digits; another lone full stop
//     ("5.50", "1234.5") is the decimal point;
//   - with both marks, the last one is the decimal point and the other groups digits.
// Groups are checked: one to three digits (not led by a zero: "0.500" is a decimal),
// then groups of exactly three. Anything else
// ("1.2.3", ". 5", "12.34.56", "1, 5") is no number.
//
// A pure function; any thread may call it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn {

struct EuropeanNumber {
    bool negative = false;
    std::string integer;                  // its digits without marks; empty only before a fraction (",5")
    std::optional<std::string> fraction;  // the digits after the decimal point, never empty
    char groupedBy = 0;                   // '.', ',' or ' ' (any of the spaces) when the integer is grouped
};

// `text` whole (no white space at its ends), an optional "-" glued to the digits.
std::optional<EuropeanNumber> read_european_number(std::string_view text);

// A whole number grouped by full stops ("1.000.000"), or by spaces where
// `spacesGroup` ("1 000 000" in German and French; Spanish writes telephone numbers
// so): the telephone taggers leave it to the number taggers.
bool is_grouped_number(std::string_view span, bool spacesGroup);

// Two years from 1000 to 2099 joined by a hyphen ("1749-1832", a life's span, or "2011 - 2022"): the
// telephone taggers leave it to the number taggers too.
bool is_year_range(std::string_view span);

// Two numbers of four or five digits each, as many on both sides, joined by a spaced
// hyphen ("4600 - 5400", a range of colour temperatures): no telephone number either.
bool is_spaced_number_range(std::string_view span);

// "50-125" and the open range of a year ("1931-", a life not ended): the numbers of a
// range, each read as a whole number.
struct NumberRange {
    std::string first;
    std::optional<std::string> last;  // digits without marks; none for an open range
};
std::optional<NumberRange> read_number_range(std::string_view text);

}  // namespace verbalith::tn
