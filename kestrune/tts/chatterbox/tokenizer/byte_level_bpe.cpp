#include "kestrune/tts/chatterbox/tokenizer/byte_level_bpe.hpp"

#include "kestrune/tts/shared/stop_request.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"

namespace kestrune::tts {

void encodeByteLevelPiece(std::string_view piece, const BpeMergeRanks& mergeRank, const BpeVocabulary& vocab,
                          std::vector<int64_t>& ids, const std::stop_token& stop) {
    const auto& byteChars = tarvenic::tokenizers::byteEncoder();
    std::vector<std::string> symbols;
    symbols.reserve(piece.size());
    for (unsigned char byte : piece) symbols.push_back(byteChars[byte]);
    applyBpeMerges(symbols, mergeRank, stop);
    for (const auto& symbol : symbols) {
        if (auto found = vocab.find(symbol); found != vocab.end()) ids.push_back(found->second);
    }
}

void encodeByteLevelText(std::string_view text, const platform::unicode::Regex& splitRegex,
                         const BpeMergeRanks& mergeRank, const BpeVocabulary& vocab, std::vector<int64_t>& ids,
                         const std::stop_token& stop) {
    // Piece by piece as the search finds them: the search of a long text is a pass of its own.
    splitRegex.forEachMatch(text, [&](const platform::unicode::RegexMatch& match) {
        throwIfStopRequested(stop);
        const auto range = match.range();
        encodeByteLevelPiece(text.substr(range.lower, range.upper - range.lower), mergeRank, vocab, ids, stop);
        return true;
    });
}

}  // namespace kestrune::tts
