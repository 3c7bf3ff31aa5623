// The engine's clocks: time points in seconds since 1 January 2001 (UTC), and elapsed seconds.
#pragma once

#include <chrono>

namespace osmilune {

inline double absoluteTimeNow() {
    constexpr double referenceDateOffset = 978307200.0;  // 2001-01-01 in Unix seconds
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
           referenceDateOffset;
}

// Seconds elapsed since `start`, for the timing reports.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace osmilune
