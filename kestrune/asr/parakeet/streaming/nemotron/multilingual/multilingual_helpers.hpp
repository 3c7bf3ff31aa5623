// Small helpers the multilingual streaming recognizer's sources share.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {

// An unreadable folder counts as missing.
inline bool pathExists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

// Language codes and flag values: only A-Z change.
inline std::string lowerAscii(std::string_view text) {
    return platform::unicode::asciiLowercased(text);
}

}  // namespace kestrune::asr
