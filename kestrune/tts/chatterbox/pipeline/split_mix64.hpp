// The seeded generator of the codec-language-model synthesizers (Chatterbox, Chatterbox Nano,
// NeuTts): one per synthesis call, seeded with the caller's seed unchanged and passed by
// reference through sampling and noise, so one seed fixes the whole output. A plain value;
// not shared between threads.
//
//   SplitMix64 rng{seed};
//   const float u = float(rng.nextUnit());
#pragma once

#include <cstdint>

namespace kestrune::tts {

struct SplitMix64 {
    uint64_t state = 0;

    uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // [0, 1) from the top 53 bits.
    double nextUnit() { return double(next() >> 11) * 0x1.0p-53; }

    // A standard normal value from two steps: the cosine branch of Box-Muller only, in
    // doubles, rounded to float; nothing is kept for a later draw.
    float nextGaussian();
};

}  // namespace kestrune::tts
