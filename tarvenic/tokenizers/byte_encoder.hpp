// The byte-level alphabet: every byte value has a printable one-character text, so
// byte-level vocabularies never hold spaces or control characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvenic::tokenizers {

// Byte to its character (UTF-8): 0x21-0x7E, 0xA1-0xAC and 0xAE-0xFF keep their code
// point; the other 68 bytes, in order, become U+0100...U+0143.
const std::array<std::string, 256>& byteEncoder();

// The inverse of byteEncoder.
const std::unordered_map<std::string, std::uint8_t>& byteDecoder();

// The byte-level form of a text: each UTF-8 byte replaced by its character.
std::string byteLevelForm(std::string_view text);

namespace Utils {

template <typename Map, typename Inverse>
Inverse invert(const Map& map) {
    Inverse inverse;
    for (const auto& [key, value] : map) inverse[value] = key;
    return inverse;
}

}  // namespace Utils

}  // namespace tarvenic::tokenizers
