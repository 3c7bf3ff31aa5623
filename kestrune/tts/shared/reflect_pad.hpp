// The centred-STFT padding of the engines' mel front ends: `pad` mirrored samples on each side,
// without repeating the edge sample, clamped so that short inputs stay inside the array.
// Empty input gives 2 × pad zeros.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrune::tts {

inline std::vector<float> reflectPad(std::span<const float> x, std::int64_t pad) {
    const auto n = static_cast<std::int64_t>(x.size());
    if (pad <= 0) return {x.begin(), x.end()};
    std::vector<float> padded(static_cast<std::size_t>(n + 2 * pad), 0.0f);
    if (n == 0) return padded;
    for (std::int64_t i = 0; i < pad; ++i) padded[i] = x[std::min(n - 1, pad - i)];
    std::copy(x.begin(), x.end(), padded.begin() + pad);
    for (std::int64_t j = 0; j < pad; ++j) padded[pad + n + j] = x[std::max<std::int64_t>(n - 2 - j, 0)];
    return padded;
}

}  // namespace kestrune::tts
