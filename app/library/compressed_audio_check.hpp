#pragma once

#include <filesystem>

namespace quorvane::library {

// Whether a compressed track opens, states a length and decodes both at its
// start and at its end: a file cut short or never finished does not.
bool isCompleteAudio(const std::filesystem::path& file);

}  // namespace quorvane::library
