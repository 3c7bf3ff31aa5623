#include "platform/base/sample_count.hpp"

#include <cmath>
#include <limits>

namespace platform {

std::int64_t wholeSamples(double samples, SampleRounding rounding) {
    constexpr double limit = 0x1p63;  // the first double past the 64-bit range
    if (std::isnan(samples)) return 0;
    if (samples >= limit) return std::numeric_limits<std::int64_t>::max();
    if (samples <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounding == SampleRounding::nearest ? std::round(samples) : samples);
}

}  // namespace platform
