#include "app/postprocess/limiter.hpp"

#include <cmath>

namespace quorvane::postprocess {

void Limiter::process(float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        const float target = magnitude > threshold ? threshold / magnitude : 1.0f;
        const float restored = 1.0f - release * (1.0f - gain);
        gain = restored < target ? restored : target;
        samples[i] *= gain;
    }
}

}  // namespace quorvane::postprocess
