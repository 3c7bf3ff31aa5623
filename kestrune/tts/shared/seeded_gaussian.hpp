// Reproducible standard-normal noise of the synthesizers: SplitMix64 uniforms (a zero draw
// raised to 2^-1022) through the cosine branch of Box-Muller, two uniforms per value, in double
// and rounded to float at the end. Seed 0 stands for 0xDEADBEEFCAFEBABE. Copying the value
// copies the stream position.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace kestrune::tts {

class SeededGaussian {
public:
    explicit SeededGaussian(std::uint64_t seed) : state_(seed == 0 ? 0xDEADBEEFCAFEBABEull : seed) {}

    float nextGaussian() {
        const double u1 = nextUniform();
        const double u2 = nextUniform();
        return static_cast<float>(std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2));
    }
    std::vector<float> nextGaussianArray(std::size_t count) {
        std::vector<float> values(count);
        for (auto& value : values) value = nextGaussian();
        return values;
    }
    std::uint64_t state() const { return state_; }

private:
    double nextUniform() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return std::max(static_cast<double>(z >> 11) * 0x1.0p-53, std::numeric_limits<double>::min());
    }

    std::uint64_t state_;
};

}  // namespace kestrune::tts
