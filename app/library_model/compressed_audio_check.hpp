#pragma once

#include <filesystem>

namespace quorvane::library {

// Whether a compressed track opens, states a length and decodes to it from start to end:
// a file cut short, never finished or damaged anywhere in between does not. Reads the whole
// file, in time in proportion to its length and in memory of one block.
bool isCompleteAudio(const std::filesystem::path& file);

}  // namespace quorvane::library
