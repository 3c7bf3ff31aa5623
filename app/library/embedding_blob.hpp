#pragma once

#include <vector>

#include "app/library/sql_row.hpp"

namespace quorvane::library {

// A voice embedding as stored: 32-bit IEEE 754 floats, little-endian, back to
// back, no header. Reading ignores one to three trailing bytes.
Blob encodeEmbedding(const std::vector<float>& embedding);
std::vector<float> decodeEmbedding(const Blob& blob);

}  // namespace quorvane::library
