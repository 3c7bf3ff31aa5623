#include "osmilune/utilities/text_utilities.hpp"

#include "tarvenic/core/logging.hpp"

#include <zlib.h>

#include <limits>

namespace osmilune {

float TextUtilities::compressionRatio(const std::vector<std::int64_t>& tokens) {
    std::vector<std::int32_t> values(tokens.begin(), tokens.end());
    const auto bytes = static_cast<uLong>(values.size() * sizeof(std::int32_t));
    uLongf compressedSize = compressBound(bytes);
    std::vector<Bytef> compressed(compressedSize);
    int status = compress(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(values.data()), bytes);
    if (status != Z_OK || compressedSize == 0) {
        tarvenic::Logging::debug(std::string("Compression error: ") + zError(status));
        return std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(bytes) / static_cast<float>(compressedSize);
}

}  // namespace osmilune
