// English spoken-to-written decimals and numbers with a scale word: "zero point five"
// is "0.5", "minus two point five" "-2.5", "five point five million" "5.5 million";
// the scale word keeps the case it was spoken in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::decimal {

// Digit words ("o", "oh", "zero", "one" ... "nine") to their digits; "" for no words.
std::optional<std::string> parse_decimal_digits(std::string_view text);

// "[minus |negative ]<whole> point <fraction>" or "point <fraction>", lower case.
std::optional<std::string> parse_point_decimal(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// "twelve point five thirteen point seven five": a teen or a ten after the digits of a
// fraction starts the next number of a row; the run is cut before it.
void split_rows_of_decimals(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A written sentence's row of decimals that opens with a signed one or one of hundreds, as
// "minus two point five three point five" came out ("-2.53 .5"): a fraction's last digit is
// the whole part of the decimal after the blank ("-2.5 3.5"). A signed number or one of
// hundreds is no version, which the same words may be for a small unsigned one (0.30.7),
// except right after another decimal: "0.33 25.51.2" is the row 0.33 25.5 1.2 unless the
// spoken text held it as written.
std::string split_written_rows(std::string sentence, std::string_view spoken);

}  // namespace verbalith::itn::en::decimal
