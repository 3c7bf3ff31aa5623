// Greedy longest-match WordPiece: continuation pieces carry the "##" prefix, and a word
// that cannot be covered becomes "[UNK]" as a whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarvenic/tokenizers/tokenizing_model.hpp"

namespace tarvenic::tokenizers {

// Vocabulary keyed by canonical form (NFC), so equivalent encodings find one entry.
using CanonicalVocabulary = TextMap<std::int64_t>;

class WordpieceTokenizer {
public:
    explicit WordpieceTokenizer(std::shared_ptr<const CanonicalVocabulary> vocab) : vocab_(std::move(vocab)) {}

    std::vector<std::string> tokenize(std::string_view word) const;

    static constexpr const char* unkToken = "[UNK]";
    static constexpr std::size_t maxInputCharsPerWord = 100;

private:
    std::shared_ptr<const CanonicalVocabulary> vocab_;
};

}  // namespace tarvenic::tokenizers
