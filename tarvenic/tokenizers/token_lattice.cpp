#include "tarvenic/tokenizers/token_lattice.hpp"

#include <algorithm>
#include <sstream>

#include "platform/unicode/graphemes.hpp"

namespace tarvenic::tokenizers {

std::string TokenLatticeNode::description() const {
    std::ostringstream out;
    out << "TokenLatticeNode(tokenId: " << tokenId << ", startOffset: " << startOffset << ", length: " << length
        << ", score: " << score << ", prev: " << (prev ? "true" : "false") << ", backtraceScore: " << backtraceScore
        << ")";
    return out.str();
}

TokenLattice::TokenLattice(std::string_view sentence, std::int64_t bosTokenId, std::int64_t eosTokenId)
    : sentence_(sentence), boundaries_(platform::unicode::graphemeBoundaries(sentence)) {
    const std::size_t n = characterCount();
    nodesByStart_.resize(n + 1);
    nodesByEnd_.resize(n + 1);
    latticeNodes_.push_back(TokenLatticeNode{bosTokenId, 0, 0, 0, std::nullopt, 0});
    latticeNodes_.push_back(TokenLatticeNode{eosTokenId, n, 0, 0, std::nullopt, 0});
    nodesByStart_[n].push_back(1);
    nodesByEnd_[0].push_back(0);
}

void TokenLattice::insert(std::size_t startOffset, std::size_t length, float score, std::int64_t tokenId) {
    latticeNodes_.push_back(TokenLatticeNode{tokenId, startOffset, length, score, std::nullopt, 0});
    const std::size_t index = latticeNodes_.size() - 1;
    nodesByStart_[startOffset].push_back(index);
    nodesByEnd_[startOffset + length].push_back(index);
}

std::vector<TokenLatticeNode> TokenLattice::viterbi() {
    const std::size_t n = characterCount();
    for (std::size_t position = 0; position <= n; ++position) {
        if (nodesByStart_[position].empty()) return {};
        for (const std::size_t right : nodesByStart_[position]) {
            TokenLatticeNode& r = latticeNodes_[right];
            r.prev.reset();
            std::optional<std::size_t> best;
            float bestScore = 0;
            for (const std::size_t left : nodesByEnd_[position]) {
                const float total = latticeNodes_[left].backtraceScore + r.score;
                if (!best || total > bestScore) {  // ties keep the earlier node
                    best = left;
                    bestScore = total;
                }
            }
            if (best) {
                r.prev = best;
                r.backtraceScore = bestScore;
            }
        }
    }
    const TokenLatticeNode& end = latticeNodes_[nodesByStart_[n].front()];
    if (!end.prev) return {};
    std::vector<TokenLatticeNode> path;
    for (std::size_t current = *end.prev; latticeNodes_[current].prev; current = *latticeNodes_[current].prev) {
        path.push_back(latticeNodes_[current]);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<std::string> TokenLattice::tokens() {
    std::vector<std::string> texts;
    for (const auto& node : viterbi()) {
        const std::size_t lower = boundaries_[node.startOffset];
        const std::size_t upper = boundaries_[node.startOffset + node.length];
        texts.emplace_back(sentence_.substr(lower, upper - lower));
    }
    return texts;
}

}  // namespace tarvenic::tokenizers
