// Hindi numbers that marks part but do not group: a program's version of three parts
// ("2.3.0", "1.4.7"), which the cardinal reader would take for one number with its
// points as group marks ("230"), and a list of numbers with commas and no spaces
// ("1,2", "10,20,30"), which it would join ("12").
//
// Pure functions; any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::hi {

// Three runs of one to three ASCII digits joined by single points.
bool is_dotted_version(std::string_view word);

// A day, a month and a year of four digits joined by single points ("1.1.2025",
// "15.08.1947"): stays as written, as a version does; read as one number or digit by
// digit it came back otherwise.
bool is_dotted_date(std::string_view word);

// ASCII digits in groups marked by commas in the western or the Indian way ("123,456",
// "1,23,456").
bool is_grouped_number(std::string_view text);

// The words of each number of a list of ASCII numbers joined by commas, the commas kept
// ("ek,do"); nothing when the commas group the digits in the western or the Indian way
// ("1,000", "12,34,567") or the text is anything else.
std::optional<std::string> say_number_list(std::string_view text);

// The text read piece by piece around each danda ("।", "॥") written against a number
// ("कुल संख्या 25।"), which no reader would part from its digits: each piece up to the
// danda is read by `read` and the danda follows it, glued; a text without one is read whole.
std::string read_around_dandas(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith::tn::hi
