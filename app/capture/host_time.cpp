#include "app/capture/host_time.hpp"

#include <ctime>

namespace quorvane::capture {
namespace {

struct Timebase {
    uint64_t numerator = 1;
    uint64_t denominator = 1;
};

const Timebase& timebase() noexcept {
    static const Timebase ratio{};  // CLOCK_MONOTONIC counts nanoseconds
    return ratio;
}

}  // namespace

uint64_t HostTime::now() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

double HostTime::delta(uint64_t a, uint64_t b) noexcept {
    const auto& ratio = timebase();
    const double scale = static_cast<double>(ratio.numerator) / static_cast<double>(ratio.denominator);
    if (a >= b) return static_cast<double>(a - b) * scale / 1e9;
    return -(static_cast<double>(b - a) * scale / 1e9);
}

uint64_t HostTime::ticks(double seconds) noexcept {
    const auto& ratio = timebase();
    if (seconds <= 0) return 0;
    return static_cast<uint64_t>(seconds * 1e9 * static_cast<double>(ratio.denominator) /
                                 static_cast<double>(ratio.numerator));
}

uint64_t bufferStart(uint64_t now, int64_t frames, double sampleRate) noexcept {
    if (frames <= 0 || !(sampleRate > 0)) return now;
    const uint64_t length = HostTime::ticks(static_cast<double>(frames) / sampleRate);
    return length < now ? now - length : 1;  // 0 would mean "no buffer"
}

}  // namespace quorvane::capture
