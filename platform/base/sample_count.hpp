// Seconds as a whole number of samples, with one rule for every length: the product with the
// rate is taken in the arguments' own precision (a single-precision caller keeps its rounding),
// then made whole toward zero or to the nearest (halves away from zero). A NaN product gives 0
// and one beyond the 64-bit range, infinities included, takes the range's end, so every length
// has a count and no caller meets undefined behaviour.
//
//   platform::sampleCount(0.5, 16000);                                        // 8000
//   platform::sampleCount(0.00390625f, 16000.0f, platform::SampleRounding::nearest);  // 63 (62.5)
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

namespace platform {

enum class SampleRounding { towardZero, nearest };

// A position or length already in samples, made whole by the rule above.
std::int64_t wholeSamples(double samples, SampleRounding rounding = SampleRounding::towardZero);

template <std::floating_point Real>
std::int64_t sampleCount(Real seconds, std::type_identity_t<Real> rate,
                         SampleRounding rounding = SampleRounding::towardZero) {
    return wholeSamples(static_cast<double>(seconds * rate), rounding);
}

// A length that comes from outside (an option, a file) and must be one: the same count by the
// same rule, but a NaN or infinite product, or a count outside least ... most, throws
// std::out_of_range "<what> of <seconds> s is not a length from <least> to <most> samples".
// (`singleSeconds`: the seconds were single precision, and are described so.)
std::int64_t checkedWholeSamples(double samples, double seconds, bool singleSeconds, std::string_view what,
                                 std::int64_t least, std::int64_t most, SampleRounding rounding);

template <std::floating_point Real>
std::int64_t checkedSampleCount(Real seconds, std::type_identity_t<Real> rate, std::string_view what,
                                std::int64_t least = std::numeric_limits<std::int64_t>::min(),
                                std::int64_t most = std::numeric_limits<std::int64_t>::max(),
                                SampleRounding rounding = SampleRounding::towardZero) {
    return checkedWholeSamples(static_cast<double>(seconds * rate), static_cast<double>(seconds),
                               std::is_same_v<Real, float>, what, least, most, rounding);
}

}  // namespace platform
