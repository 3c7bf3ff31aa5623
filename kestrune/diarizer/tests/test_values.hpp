// Values many diarizer tests share: non-finite inputs and fixed moments.
#pragma once

#include <chrono>
#include <limits>

#include "platform/base/date.hpp"

namespace kestrune::diarizer::testing {

inline constexpr float infinity = std::numeric_limits<float>::infinity();
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A fixed moment, `seconds` after a point in November 2023.
inline platform::Date at(int seconds) { return platform::Date(std::chrono::seconds(1'700'000'000 + seconds)); }

}  // namespace kestrune::diarizer::testing
