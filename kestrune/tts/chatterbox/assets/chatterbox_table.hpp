// One float table of the Chatterbox family as read from a safetensors file: its shape and its
// values, row by row.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::tts {

struct ChatterboxTable {
    int64_t rows = 0;
    int64_t cols = 0;
    std::vector<float> values;  // row-major, rows × cols
};

}  // namespace kestrune::tts
