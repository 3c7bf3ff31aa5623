// Text measures shared by the decoder and the stream transcriber.
#pragma once

#include <cstdint>
#include <vector>

namespace osmilune {

struct TextUtilities {
    // Bytes of the ids as native 32-bit integers over their zlib-compressed size: high for
    // repetitive output. +infinity (after a debug log) when compression fails.
    static float compressionRatio(const std::vector<std::int64_t>& tokens);
};

}  // namespace osmilune
