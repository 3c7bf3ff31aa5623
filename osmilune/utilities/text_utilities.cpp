#include "osmilune/utilities/text_utilities.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/core/logging.hpp"

#include <zlib.h>

#include <limits>
#include <string>

namespace osmilune {

namespace {

constexpr float failedRatio = std::numeric_limits<float>::infinity();

// One raw DEFLATE stream per thread, reset per call: no header, no checksum, default level.
class DeflateStream {
public:
    DeflateStream() {
        status_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    }
    ~DeflateStream() {
        if (status_ == Z_OK) deflateEnd(&stream_);
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // The compressed size, or the zlib status of the failure.
    bool compressedSize(const unsigned char* bytes, std::size_t count, std::size_t& size, int& status) {
        if (status_ != Z_OK) {
            status = status_;
            return false;
        }
        if ((status = deflateReset(&stream_)) != Z_OK) return false;
        output_.resize(deflateBound(&stream_, static_cast<uLong>(count)));
        stream_.next_in = const_cast<unsigned char*>(bytes);
        stream_.avail_in = static_cast<uInt>(count);
        stream_.next_out = output_.data();
        stream_.avail_out = static_cast<uInt>(output_.size());
        status = deflate(&stream_, Z_FINISH);
        if (status != Z_STREAM_END) return false;
        size = output_.size() - stream_.avail_out;
        return true;
    }

private:
    z_stream stream_{};
    int status_ = Z_OK;
    std::vector<unsigned char> output_;
};

float ratio(const unsigned char* bytes, std::size_t count) {
    thread_local DeflateStream stream;
    std::size_t size = 0;
    int status = Z_OK;
    if (!stream.compressedSize(bytes, count, size, status) || size == 0) {
        tarvenic::Logging::debug(std::string("Compression error: ") + zError(status));
        return failedRatio;
    }
    return static_cast<float>(count) / static_cast<float>(size);
}

}  // namespace

float TextUtilities::compressionRatio(const std::vector<std::int64_t>& tokens) {
    std::vector<unsigned char> bytes;
    bytes.reserve(tokens.size() * 4);
    for (std::int64_t token : tokens) {
        const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(token));
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
    return ratio(bytes.data(), bytes.size());
}

float TextUtilities::compressionRatio(std::string_view text) {
    if (text.empty()) return failedRatio;
    if (!platform::unicode::isValidUtf8(text)) {
        tarvenic::Logging::debug("String encoding error");
        return failedRatio;
    }
    return ratio(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string normalized(std::string_view text) {
    const std::string lower = platform::unicode::lowercased(text);
    std::string kept;
    kept.reserve(lower.size());
    for (std::size_t position = 0; position < lower.size();) {
        const std::size_t begin = position;
        const char32_t codePoint = platform::unicode::decodeNext(lower, position);
        if (codePoint == U'-') {
            kept.push_back(' ');
        } else if (!platform::unicode::isPunctuation(codePoint)) {
            kept.append(lower, begin, position - begin);
        }
    }
    const std::string collapsed = platform::unicode::collapsingSpaces(kept);
    return std::string(platform::unicode::trimmingWhiteSpace(collapsed));
}

}  // namespace osmilune
