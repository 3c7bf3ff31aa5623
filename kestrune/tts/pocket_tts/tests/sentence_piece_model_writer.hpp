// Hand-made SentencePiece model files for tests: the protocol-buffer fields
// the reader takes, written byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::tts::testing {

inline std::string varint(uint64_t v) {
    std::string out;
    do {
        uint8_t b = v & 0x7f;
        v >>= 7;
        out += char(v ? b | 0x80 : b);
    } while (v);
    return out;
}
inline std::string tag(int field, int wire) { return varint(uint64_t(field) << 3 | uint64_t(wire)); }
inline std::string bytesField(int field, const std::string& value) { return tag(field, 2) + varint(value.size()) + value; }
inline std::string floatField(int field, float value) {
    char b[4];
    std::memcpy(b, &value, 4);
    return tag(field, 5) + std::string(b, 4);
}
// One piece message with its type field, as trainers write it.
inline std::string piece(const std::string& text, float score) {
    return bytesField(1, bytesField(1, text) + floatField(2, score) + tag(3, 0) + varint(1));
}
inline std::string model(const std::vector<std::pair<std::string, float>>& pieces) {
    std::string out;
    for (const auto& [text, score] : pieces) out += piece(text, score);
    return out;
}

// One piece per printable ASCII character and the word-boundary mark, all
// scored alike: a text's token count is its length in characters plus one.
inline std::string characterModel() {
    std::vector<std::pair<std::string, float>> pieces = {{"\u2581", -1.f}};
    for (char c = '!'; c <= '~'; ++c) pieces.push_back({std::string(1, c), -1.f});
    return model(pieces);
}

}  // namespace kestrune::tts::testing
