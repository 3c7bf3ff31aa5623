// English spoken-to-written dates: "the fifth of January twenty twenty four" is
// "5 January 2024", "nineteen eighties" "1980s", "first quarter of twenty twenty"
// "Q1 2020", "five hundred a d" "500AD". Month words keep the caller's letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::date {

// The full lower-case month name when the lower-cased word is one.
std::optional<std::string> find_month(std::string_view word);

// "nineteen oh five" is 1905, "two thousand and five" 2005; "twenty" alone is no year.
std::optional<std::int64_t> parse_year_number(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// "nineteen seventy five three" is the year 1975 and then 3, not 19753: a run that is no
// year as a whole but opens with one said in pairs ("nineteen seventy five", "twenty
// ten") and goes on with one number said in order is cut after the year.
void split_year_and_number(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A quarter or a half year said by its letter and number before the year: "Q four twenty
// twenty four" is "Q4 2024", as "fourth quarter of twenty twenty four" is written; "H one
// twenty twenty five" is "H1 2025". Nothing for any other span.
std::optional<std::string> parse_period_and_year(std::string_view span);

// Each such letter, number and year become one run.
void join_periods_and_years(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// Two years joined by "to" that are all a bracket holds ("(seventeen seventy one to
// eighteen forty five)", a life's or an edition's years): the range as it is written,
// "(1771-1845)", the second year also in its last two digits ("(1833-70)"); or nothing.
// Outside brackets "from 1990 to 2000" keeps its "to".
std::optional<std::string> parse_bracketed_range(std::string_view span);

// Each such bracket, from its opening to its closing mark, becomes one run.
void join_bracketed_ranges(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A day of a month and, after a comma, a year that alone would stay in words ("twenty
// twenty" may be two counts): "may first, twenty twenty" is "may 1, 2020", "the fifth of
// May, twenty thirty" "5 May, 2030". Nothing for any other span.
std::optional<std::string> parse_day_comma_year(std::string_view span);

// Each such date, from its month or "the" to its year, becomes one run.
void join_day_comma_year(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::date
