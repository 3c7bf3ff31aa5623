#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Lower-case hexadecimal, two digits a byte (digests as file names and tags).
inline std::string hexString(const unsigned char* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace platform
