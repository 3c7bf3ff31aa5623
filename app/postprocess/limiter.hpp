#pragma once

#include <cstddef>

namespace quorvane::postprocess {

// Sample-by-sample peak limiter: instant attack, exponential release. One per output
// file; its gain carries from one block to the next.
struct Limiter {
    float threshold = 0.8912509f;  // -1 dBFS
    float release = 0.99979168f;   // e^(-1/4800): 100 ms at 48 kHz
    float gain = 1.0f;

    void process(float* samples, std::size_t count);
};

}  // namespace quorvane::postprocess
