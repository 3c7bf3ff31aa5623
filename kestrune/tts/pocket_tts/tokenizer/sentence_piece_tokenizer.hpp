// A unigram tokenizer over a SentencePiece vocabulary: the highest-scoring
// segmentation by a Viterbi search, a penalised unknown path, and byte pieces
// for what no piece covers.
#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_proto.hpp"

namespace kestrune::tts {

class SentencePieceTokenizer {
public:
    // Throws SentencePieceProto::ParseFailure.
    explicit SentencePieceTokenizer(std::string_view modelData);

    // Never fails: a scalar without a piece takes its byte pieces or is dropped.
    // A stop request ends it with CancellationError, looked at position by position.
    std::vector<int64_t> encode(std::string_view text, const std::stop_token& stop = {}) const;

    const std::vector<SentencePieceProto::Piece>& pieces() const { return pieces_; }
    int64_t maxPieceLength() const { return maxPieceLength_; }
    float unknownScore() const { return unknownScore_; }
    // The id of a piece text, compared under canonical equivalence; -1 when none.
    int64_t pieceId(std::string_view text) const;

private:
    std::vector<int64_t> byteFallbackIds(char32_t scalar) const;

    std::vector<SentencePieceProto::Piece> pieces_;
    std::unordered_map<std::string, int64_t> pieceToId_;  // keys in NFC
    int64_t maxPieceLength_ = 0;
    std::map<uint8_t, int64_t> byteToId_;
    float unknownScore_ = -10.f;
};

}  // namespace kestrune::tts
