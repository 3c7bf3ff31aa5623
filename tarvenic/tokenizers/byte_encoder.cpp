#include "tarvenic/tokenizers/byte_encoder.hpp"

#include "platform/unicode/utf8.hpp"

namespace tarvenic::tokenizers {

const std::array<std::string, 256>& byteEncoder() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> encoded;
        char32_t next = 0x100;
        for (int byte = 0; byte < 256; ++byte) {
            const bool printable = (byte >= 0x21 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xAC) || byte >= 0xAE;
            platform::unicode::appendUtf8(encoded[byte], printable ? static_cast<char32_t>(byte) : next++);
        }
        return encoded;
    }();
    return table;
}

const std::unordered_map<std::string, std::uint8_t>& byteDecoder() {
    static const std::unordered_map<std::string, std::uint8_t> table = [] {
        std::unordered_map<std::string, std::uint8_t> decoded;
        const auto& encoded = byteEncoder();
        for (int byte = 0; byte < 256; ++byte) decoded[encoded[byte]] = static_cast<std::uint8_t>(byte);
        return decoded;
    }();
    return table;
}

std::string byteLevelForm(std::string_view text) {
    const auto& encoded = byteEncoder();
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) out += encoded[static_cast<unsigned char>(c)];
    return out;
}

}  // namespace tarvenic::tokenizers
