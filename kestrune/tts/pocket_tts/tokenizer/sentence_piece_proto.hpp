// A minimal reader of SentencePiece model files (protocol buffers): each
// vocabulary piece's text and score, in file order; everything else skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

namespace SentencePieceProto {

struct Piece {
    std::string piece;
    float score = 0;
    bool operator==(const Piece&) const = default;
};

enum class ParseError { invalidData, unexpectedEnd, invalidUtf8 };

struct ParseFailure : std::exception {
    explicit ParseFailure(ParseError e) : error(e) {}
    ParseError error;
    const char* what() const noexcept override;
};

// Throws ParseFailure. An empty input has no pieces.
std::vector<Piece> parse(std::string_view bytes);

}  // namespace SentencePieceProto

}  // namespace kestrune::tts
