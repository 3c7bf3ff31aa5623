#include "kestrune/tts/lux_tts/g2p/raw_deflate.hpp"

#include <stdexcept>

#include <zlib.h>

#include "kestrune/tts/lux_tts/lux_tts_error.hpp"

namespace kestrune::tts::raw_deflate {

std::string inflate(std::string_view compressed) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw LuxTtsError::tokenizerFailed("cannot decompress lexicon: cannot start the decoder");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char buffer[1 << 16];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = ::inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    // Z_BUF_ERROR here means the input ended before the stream did.
    const std::string reason = stream.msg ? stream.msg : "truncated stream";
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw LuxTtsError::tokenizerFailed("cannot decompress lexicon: " + reason);
    return out;
}

std::string deflate(std::string_view text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot start the compressor");
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = ::deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("cannot compress the lexicon");
    return out;
}

}  // namespace kestrune::tts::raw_deflate
