#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A point in time (UTC, nanosecond resolution).
using Date = std::chrono::system_clock::time_point;

// "2026-03-03T06:05:09Z": UTC to the whole second (a fraction is cut, also
// before 1970), four-digit year. The form of dates in our documents.
std::string formatIso8601(Date date);

// Like formatIso8601, with the fraction of a second when there is one
// ("2026-03-03T06:05:09.25Z"); for stores that must keep the exact instant.
std::string formatIso8601WithFraction(Date date);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by an optional fraction of up to nine
// digits and "Z" or a numeric offset ("+01:00", "-0530"). Nothing else: no
// lower-case letters, no missing seconds, no out-of-range fields.
std::optional<Date> parseIso8601(std::string_view text);

// The date floored to a whole second.
Date wholeSeconds(Date date);

}  // namespace platform
