// Small helpers the multilingual streaming recognizer's sources share.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrune::asr {

// An unreadable folder counts as missing.
inline bool pathExists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace kestrune::asr
