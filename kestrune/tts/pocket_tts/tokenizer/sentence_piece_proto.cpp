#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_proto.hpp"

#include <bit>
#include <cstring>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::SentencePieceProto {

namespace {

static_assert(std::endian::native == std::endian::little, "scores are read as little-endian floats");

[[noreturn]] void fail(ParseError e) { throw ParseFailure(e); }

// Little-endian base 128, at most ten bytes; the tenth adds only bit 63.
uint64_t readVarint(std::string_view bytes, size_t end, size_t& position) {
    uint64_t value = 0;
    for (int k = 0; k < 10; ++k) {
        if (position >= end) fail(ParseError::unexpectedEnd);
        uint8_t b = uint8_t(bytes[position++]);
        if (k == 9) {
            if (b & 0x80) fail(ParseError::invalidData);
            return value | (uint64_t(b & 1) << 63);
        }
        value |= uint64_t(b & 0x7f) << (7 * k);
        if (!(b & 0x80)) return value;
    }
    return value;
}

// Skips n bytes of the region, or fails when they run past it.
void skip(size_t end, size_t& position, uint64_t n) {
    if (n > end - position) fail(ParseError::unexpectedEnd);
    position += size_t(n);
}

struct Field {
    uint64_t number;
    int wireType;
    size_t begin = 0, end = 0;  // the value's bytes, for length-delimited and fixed fields
};

// Reads one field's tag and value bounds, moving past the value.
Field readField(std::string_view bytes, size_t end, size_t& position) {
    uint64_t tag = readVarint(bytes, end, position);
    Field f{tag >> 3, int(tag & 7)};
    switch (f.wireType) {
        case 0: readVarint(bytes, end, position); break;
        case 1: f.begin = position; skip(end, position, 8); break;
        case 5: f.begin = position; skip(end, position, 4); break;
        case 2: {
            uint64_t length = readVarint(bytes, end, position);
            f.begin = position;
            skip(end, position, length);
            break;
        }
        default: fail(ParseError::invalidData);
    }
    f.end = position;
    return f;
}

Piece parsePiece(std::string_view bytes, size_t begin, size_t end) {
    Piece piece;
    for (size_t position = begin; position < end;) {
        Field f = readField(bytes, end, position);
        if (f.number == 1 && f.wireType == 2) {
            auto text = bytes.substr(f.begin, f.end - f.begin);
            if (!platform::unicode::isValidUtf8(text)) fail(ParseError::invalidUtf8);
            piece.piece = std::string(text);
        } else if (f.number == 2 && f.wireType == 5) {
            std::memcpy(&piece.score, bytes.data() + f.begin, 4);
        }
    }
    return piece;
}

}  // namespace

const char* ParseFailure::what() const noexcept {
    switch (error) {
        case ParseError::invalidData: return "The tokenizer model holds invalid data.";
        case ParseError::unexpectedEnd: return "The tokenizer model ends unexpectedly.";
        case ParseError::invalidUtf8: return "The tokenizer model holds a piece that is not valid UTF-8.";
    }
    return "The tokenizer model cannot be read.";
}

std::vector<Piece> parse(std::string_view bytes) {
    std::vector<Piece> pieces;
    for (size_t position = 0; position < bytes.size();) {
        Field f = readField(bytes, bytes.size(), position);
        if (f.number == 1 && f.wireType == 2) pieces.push_back(parsePiece(bytes, f.begin, f.end));
    }
    return pieces;
}

}  // namespace kestrune::tts::SentencePieceProto
