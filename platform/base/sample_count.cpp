#include "platform/base/sample_count.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/base/number_description.hpp"

namespace platform {

std::int64_t wholeSamples(double samples, SampleRounding rounding) {
    constexpr double limit = 0x1p63;  // the first double past the 64-bit range
    if (std::isnan(samples)) return 0;
    if (samples >= limit) return std::numeric_limits<std::int64_t>::max();
    if (samples <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounding == SampleRounding::nearest ? std::round(samples) : samples);
}

std::int64_t checkedWholeSamples(double samples, double seconds, bool singleSeconds, std::string_view what,
                                 std::int64_t least, std::int64_t most, SampleRounding rounding) {
    const std::int64_t count = wholeSamples(samples, rounding);
    if (!std::isfinite(samples) || std::abs(samples) >= 0x1p63 || count < least || count > most)
        throw std::out_of_range(std::string(what) + " of " +
                                (singleSeconds ? numberDescription(static_cast<float>(seconds)) : numberDescription(seconds)) + " s is not a length from " +
                                std::to_string(least) + " to " + std::to_string(most) + " samples");
    return count;
}

}  // namespace platform
