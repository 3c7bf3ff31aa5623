// The engine's clock for time points: seconds since 1 January 2001 (UTC).
#pragma once

#include <chrono>

namespace osmilune {

inline double absoluteTimeNow() {
    constexpr double referenceDateOffset = 978307200.0;  // 2001-01-01 in Unix seconds
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
           referenceDateOffset;
}

}  // namespace osmilune
