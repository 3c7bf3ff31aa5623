// The segmentation lattice of one piece of text and its Viterbi best path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvenic::tokenizers {

struct TokenLatticeNode {
    std::int64_t tokenId = 0;
    std::size_t startOffset = 0;  // in characters
    std::size_t length = 0;       // in characters
    float score = 0;
    std::optional<std::size_t> prev;  // index of the best predecessor in the lattice
    float backtraceScore = 0;

    std::string description() const;
};

class TokenLattice {
public:
    // `sentence` must outlive the lattice.
    TokenLattice(std::string_view sentence, std::int64_t bosTokenId, std::int64_t eosTokenId);

    void insert(std::size_t startOffset, std::size_t length, float score, std::int64_t tokenId);
    // The best path from start to end, without the two end nodes.
    std::vector<TokenLatticeNode> viterbi();
    // The characters of the sentence covered by each node of the best path.
    std::vector<std::string> tokens();

    std::size_t characterCount() const { return boundaries_.size() - 1; }

private:
    std::string_view sentence_;
    std::vector<std::size_t> boundaries_;
    std::vector<TokenLatticeNode> latticeNodes_;
    std::vector<std::vector<std::size_t>> nodesByStart_;
    std::vector<std::vector<std::size_t>> nodesByEnd_;
};

}  // namespace tarvenic::tokenizers
