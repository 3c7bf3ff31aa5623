#pragma once

#include <string>
#include <string_view>

namespace quorvane::storage {

// File name of a track's segment, index counted from 0: "mic.caf" for the
// first, then "mic-002.caf", "mic-003.caf", … (at least three digits, so the
// 1000th segment is "mic-1000.caf").
std::string segmentFileName(std::string_view base, int index);

}  // namespace quorvane::storage
