#pragma once

#include <string>

namespace platform {

// Shortest text that reads back to the same value, laid out the way the
// application's messages show numbers: "48000.0", "2.5", "0.0001", "1e-05",
// "1e+16", "-0.0", "inf", "-inf", "nan". Fixed notation is used from 1e-4 up
// to 2^53 (2^24 for float); beyond that, exponent notation with at least two
// exponent digits. The float overload gives the shortest 32-bit form (0.6f
// prints "0.6").
std::string numberDescription(double value);
std::string numberDescription(float value);

// The same text without a trailing ".0": the number form of our JSON
// documents ("48000", "2.5", "1e-05"). Only finite values have one; callers
// check first (JsonWriter refuses the others).
std::string jsonNumberText(double value);
std::string jsonNumberText(float value);

// Fixed notation with exactly `fractionDigits` digits after the point, like
// printf's "%.1f" but always with a "." whatever locale the process runs in
// (Qt sets the C locale from the environment). 2.25 with 1 digit gives "2.2"
// (the nearest, ties to even on the exact binary value), "nan", "inf", "-inf".
std::string fixedText(double value, int fractionDigits);

// A duration as clocks show it, in whole seconds rounded half away from zero:
// "0:05", "59:59" and "60:00" (3599.6) below an hour of input, "1:00:00" from
// one on; a minus sign before a negative one, "0:00" for one that is not finite.
std::string durationText(double seconds);

}  // namespace platform
