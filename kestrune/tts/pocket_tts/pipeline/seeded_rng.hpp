// The reproducible noise source of PocketTTS: xoshiro256** seeded through
// SplitMix64, with Lemire's bounded draw. Exact integer steps, so a seed gives
// the same values on every machine.
#pragma once

#include <array>
#include <cstdint>

namespace kestrune::tts {

class SeededRNG {
public:
    explicit SeededRNG(uint64_t seed);

    uint64_t next();
    // A value in [0, bound); bound must be above 0.
    uint32_t next(uint32_t upperBound);

    const std::array<uint64_t, 4>& state() const { return s_; }

private:
    std::array<uint64_t, 4> s_;
};

}  // namespace kestrune::tts
