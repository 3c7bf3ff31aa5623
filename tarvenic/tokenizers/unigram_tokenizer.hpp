// The Unigram model: every vocabulary piece that starts at each character becomes a
// lattice node with its score, and the best-scoring segmentation wins.
#pragma once

#include <string>
#include <vector>

#include "tarvenic/config/config.hpp"
#include "tarvenic/tokenizers/token_lattice.hpp"
#include "tarvenic/tokenizers/tokenizing_model.hpp"
#include "tarvenic/tokenizers/trie.hpp"

namespace tarvenic::tokenizers {

class UnigramTokenizer : public TokenizingModel {
public:
    struct SentencePieceToken {
        std::string token;
        float score = 0;  // log probability; higher is better
    };

    // Throws TokenizerError::missingVocab without a "vocab" array, malformedVocab for a
    // bad element or an unknown id that is missing or outside the vocabulary.
    UnigramTokenizer(const hub::Config& tokenizerConfig, const hub::Config& tokenizerData,
                     const AddedTokenIds& addedTokens);

    using TokenizingModel::tokenize;
    std::vector<std::string> tokenize(std::string_view text) const override;
    std::optional<std::int64_t> convertTokenToId(std::string_view token) const override;
    std::optional<std::string> convertIdToToken(std::int64_t id) const override;
    std::vector<std::int64_t> tokenIds() const override;
    // The trie steps that building the lattice of `text` takes: lets a test see that
    // the cost grows with the text, not with the text times the longest piece.
    std::size_t latticeSteps(std::string_view text) const;

    float unknownTokenScore() const { return unknownPiece_.score; }
    float minScore() const { return minScore_; }
    const std::vector<SentencePieceToken>& vocab() const { return vocab_; }

private:
    TokenLattice lattice(std::string_view text, std::size_t* steps) const;

    std::vector<SentencePieceToken> vocab_;
    SentencePieceToken unknownPiece_;
    float minScore_ = 999;
    TextMap<std::int64_t> tokensToIds_;
    // What a trie node knows of the pieces whose characters are canonically its path.
    struct PathPieces {
        std::int64_t canonicalId = -1;  // the piece written exactly as the canonical path
        bool otherWritings = false;     // a piece written otherwise ends here too
    };
    // Over characters keyed by their canonical form.
    Trie<std::string, PathPieces> trie_;
};

// Chosen for the class name T5Tokenizer; behaves exactly as the Unigram model.
class T5Tokenizer : public UnigramTokenizer {
public:
    using UnigramTokenizer::UnigramTokenizer;
};

}  // namespace tarvenic::tokenizers
