#include "kestrune/diarizer/offline/plda_psi_decoding.hpp"

#include <bit>
#include <cstdint>
#include <string>

#include "platform/base/base64.hpp"

namespace kestrune::diarizer {

namespace {

bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

}  // namespace

std::optional<std::vector<double>> decodePLDAPsi(std::string_view dataBase64) {
    std::string text;
    text.reserve(dataBase64.size());
    for (const char c : dataBase64) {
        if (isBase64Character(c)) text += c;
    }
    const auto bytes = platform::base64Decode(text);
    if (!bytes) return std::nullopt;
    std::vector<double> values;
    values.reserve(bytes->size() / 4);
    for (std::size_t offset = 0; offset + 4 <= bytes->size(); offset += 4) {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            bits |= static_cast<std::uint32_t>(static_cast<unsigned char>((*bytes)[offset + i])) << (8 * i);
        }
        values.push_back(std::bit_cast<float>(bits));
    }
    return values;
}

}  // namespace kestrune::diarizer
