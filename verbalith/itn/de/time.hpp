// German spoken-to-written clock times: "halb drei" is "02:30 Uhr", "fünf vor zwölf"
// "11:55 Uhr", "drei uhr nachts" "3 Uhr nachts", "zehn uhr fünfzehn m e z" "10:15 Uhr
// mez". Hours are written as spoken, never range-tested; minutes after "uhr" are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::de::time {

// A zone spelled as two or more single letters at the end: ("zehn uhr", "mez") for
// "zehn uhr m e z"; the text unchanged and no zone otherwise.
std::pair<std::string_view, std::optional<std::string>> extract_timezone(std::string_view text);

// One hour, minute or second: "ein", "eine", "eins", "einer" 1, "null" 0, else the reader.
std::optional<std::int64_t> parse_time_number(std::string_view text);

// A day part ("nachts", "mittags", "morgens", "abends") ending the text, split off.
std::pair<std::string_view, std::optional<std::string_view>> extract_time_modifier(std::string_view text);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// `parse` for a window of a sentence, where "eine Uhr" and "einer Uhr" are a clock (one
// o'clock is "ein Uhr"), and a score is written as the written-to-spoken side reads it:
// "zwei zu eins" is "2:1".
std::optional<std::string> parse_in_sentence(std::string_view span);
std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view lowered);

// The number just before "uhr" is the hour, a run of its own: in a listing the day stands
// before the clock ("Mar fuenfzehn fuenfzehn uhr zwanzig"), and two numbers side by side
// would otherwise be read as one year ("neunzehn neunzig").
void keep_hour_apart(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::de::time
