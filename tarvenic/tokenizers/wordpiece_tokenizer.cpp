#include "tarvenic/tokenizers/wordpiece_tokenizer.hpp"

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"

namespace tarvenic::tokenizers {

std::vector<std::string> WordpieceTokenizer::tokenize(std::string_view word) const {
    const std::vector<std::size_t> boundaries = platform::unicode::graphemeBoundaries(word);
    const std::size_t count = boundaries.size() - 1;
    if (count > maxInputCharsPerWord) return {unkToken};

    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < count) {
        std::size_t end = count;
        std::optional<std::string> found;
        for (; end > start; --end) {
            std::string candidate(word.substr(boundaries[start], boundaries[end] - boundaries[start]));
            if (start > 0) candidate = "##" + candidate;
            if (vocab_->count(platform::unicode::canonicalKey(candidate)) > 0) {
                found = std::move(candidate);
                break;
            }
        }
        if (!found) return {unkToken};
        pieces.push_back(std::move(*found));
        start = end;
    }
    return pieces;
}

}  // namespace tarvenic::tokenizers
