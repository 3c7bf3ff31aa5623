// English spoken-to-written clock times: "quarter past three" is "03:15", "ten to
// four p m" "03:50 p.m.", "three thirty e s t" "03:30 est". A bare hour needs a day
// period or a zone, and "ten thirty" alone is left as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::time {

// "HH:MM", then " period" and " zone" when they are not empty.
std::string format_time(std::int64_t hour, std::int64_t minute, std::string_view period, std::string_view zone);

std::optional<std::string> parse(std::string_view span);

// "twenty fourteen twenty hours fifteen minutes and twelve seconds" is "2014 20:15:12":
// a year and then the clock time of a date (a changelog's, a mail header's), hours up
// to 23 on two digits. Without the year before them the same words are a duration.
std::optional<std::string> parse_year_and_clock(std::string_view span);

// The year and clock time above as one number run, which their words would otherwise
// join into one number ("twenty fourteen twenty" as 2034).
void join_year_and_clock(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A clock time with seconds after a month and its day, "april sixth twenty two hours
// forty seven minutes and forty six seconds" as "april 6 22:47:46", and one before a
// time zone's name, "... and forty six seconds PDT" as "22:47:46 PDT": a date's, as
// date(1) and old changelogs write it, where the same words alone are a duration.
std::optional<std::string> parse_date_and_clock(std::string_view span);
std::optional<std::string> parse_clock_and_zone(std::string_view span);

// Each of them as one run.
void join_date_and_clock(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "at twenty one thirty nine": after "at", an hour of 21 to 23 and its minutes (10 to
// 59) as a clock time, "at 21:39", or an hour of 13 to 19, "oh" and a minute, "at
// thirteen oh eight" at 13:08; or nothing. No year is said after "at" in those hours;
// otherwise the hours 13 to 20 are said as years are ("look at nineteen forty five") and
// "at ten thirty" may be a number, so they stay as the number reads them.
std::optional<std::string> parse_clock_after_at(std::string_view span);

// Such a clock time takes its "at" into its run.
void join_clock_after_at(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// The hours of a duration that goes on in minutes, "two hours" of "two hours and thirty
// minutes", written in the minutes' form: "2 hours" (so "2 hours and 30 minutes", where
// the hours alone are a measure, "2 h"); or nothing.
std::optional<std::string> parse_hours_of_duration(std::string_view span);

// Such hours, the number and the word "hours", as one run.
void join_hours_of_duration(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "one twenty five people" is 125 people: hours and minutes before a plural noun, with
// no word before them that names a time ("at", "until"), count the noun; no clock.
std::optional<std::string> parse_count_said_in_pairs(std::string_view span);

// Such a count and its noun as one run.
void join_count_said_in_pairs(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "five to ten people", "ten to twelve years": two counts joined by "to" before a plural
// noun are a range of the noun, "5 to 10 people", not minutes before an hour; or nothing.
std::optional<std::string> parse_range_before_noun(std::string_view span);

// Such a range, its two numbers, the "to" and the noun, as one run.
void join_range_before_noun(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// Two numbers joined by "to" after a word that names a ratio or odds ("a ratio of two to
// one", "the odds are ten to one") are written as the ratio is, "a ratio of 2:1": no
// clock time ("ten to one" is 12:50 elsewhere). Nothing for any other span.
std::optional<std::string> parse_ratio(std::string_view span);

// Each such word and the numbers after it become one run.
void join_ratios(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::time
