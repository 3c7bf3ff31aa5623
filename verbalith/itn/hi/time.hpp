// Hindi spoken-to-written times of day and durations: "पांच बजकर दस मिनट" is
// "५:१०", "साढ़े तीन बजे" "३:३०", "पौने चार बजे" "३:४५", "दस मिनट तीस सेकंड"
// "००:१०:३०"; without an o'clock word "साढ़े तीन" and a bare pair "दस पंद्रह" are
// times only after a time of day ("शाम साढ़े सात", "सुबह दस पंद्रह" is "सुबह १०:१५"),
// and a pair not when a unit or another number stands beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace verbalith::itn::hi::time {

bool is_minute_word(std::string_view word);
bool is_second_word(std::string_view word);
// The 29 unit words that keep a pair of numbers from being read as a time.
bool is_measure_unit(std::string_view word);

// At least two Devanagari digits.
std::string format_two_digit_devanagari(std::int64_t n);

std::string format_time(std::int64_t hour, std::int64_t minutes, bool has_seconds, std::int64_t seconds);

// A run of numeric words from `start` that reads, followed by a word that passes
// `keyword`: (index behind the keyword, value); otherwise (start, nothing).
std::pair<std::size_t, std::optional<std::int64_t>> find_number_then_keyword(std::span<const std::string_view> words,
                                                                             std::size_t start,
                                                                             bool (*keyword)(std::string_view));

std::string process(std::string_view text);

}  // namespace verbalith::itn::hi::time
