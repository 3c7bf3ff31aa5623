// Elapsed time for the stage timings the engines log and return.
#pragma once

#include <chrono>

namespace kestrune {

// Seconds from `start` until now, on the clock `start` was read from.
template <typename Clock, typename Duration>
double secondsSince(std::chrono::time_point<Clock, Duration> start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Rep, typename Period>
double millisecondsIn(std::chrono::duration<Rep, Period> duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace kestrune
