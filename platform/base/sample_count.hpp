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

}  // namespace platform
