#include "app/library/embedding_blob.hpp"

#include <bit>
#include <cstdint>

namespace quorvane::library {

Blob encodeEmbedding(const std::vector<float>& embedding) {
    Blob blob;
    blob.reserve(embedding.size() * 4);
    for (const float value : embedding) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) blob.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return blob;
}

std::vector<float> decodeEmbedding(const Blob& blob) {
    std::vector<float> embedding;
    embedding.reserve(blob.size() / 4);
    for (std::size_t i = 0; i + 4 <= blob.size(); i += 4) {
        const std::uint32_t bits = std::uint32_t{blob[i]} | std::uint32_t{blob[i + 1]} << 8 |
                                   std::uint32_t{blob[i + 2]} << 16 | std::uint32_t{blob[i + 3]} << 24;
        embedding.push_back(std::bit_cast<float>(bits));
    }
    return embedding;
}

}  // namespace quorvane::library
