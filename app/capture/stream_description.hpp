#pragma once

#include <cstdint>

namespace quorvane::capture {

// The format a capture's audio arrives in: interleaved 32-bit float frames.
struct StreamDescription {
    // Flag bits as the recording logs print them.
    static constexpr uint32_t isFloat = 1;
    static constexpr uint32_t isPacked = 8;

    double sampleRate = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;

    static StreamDescription float32(double sampleRate, uint32_t channels) {
        return {sampleRate, isFloat | isPacked, 4 * channels, channels, 32};
    }
    bool operator==(const StreamDescription&) const = default;
};

}  // namespace quorvane::capture
