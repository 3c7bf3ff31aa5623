#include "app/storage/segment_file_name.hpp"

#include <cstdio>

namespace quorvane::storage {

std::string segmentFileName(std::string_view base, int index) {
    if (index <= 0) return std::string(base) + ".caf";
    char number[16];
    std::snprintf(number, sizeof number, "%03d", index + 1);
    return std::string(base) + "-" + number + ".caf";
}

}  // namespace quorvane::storage
