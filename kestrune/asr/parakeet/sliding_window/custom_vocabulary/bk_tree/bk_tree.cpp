#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/bk_tree/bk_tree.hpp"

#include <algorithm>

#include "kestrune/shared/string_utils.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {
namespace {

std::int64_t distance(const std::string& a, const std::string& b) {
    return static_cast<std::int64_t>(StringUtils::levenshteinDistance(a, b));
}

}  // namespace

BKTree::BKTree(const std::vector<CustomVocabularyTerm>& terms) : termCount_(static_cast<std::int64_t>(terms.size())) {
    // Inserting one by one gives the tree that grouping each node's followers by distance gives.
    for (const auto& term : terms) {
        auto node = std::make_unique<Node>(Node{term, term.textLowercased, {}});
        if (!root_) {
            root_ = std::move(node);
            continue;
        }
        Node* at = root_.get();
        while (true) {
            auto& child = at->children[distance(node->normalizedText, at->normalizedText)];
            if (!child) {
                child = std::move(node);
                break;
            }
            at = child.get();
        }
    }
}

std::vector<BKTree::SearchResult> BKTree::search(const std::string& query, std::int64_t maxDistance) const {
    std::vector<SearchResult> results;
    if (!root_) return results;
    const std::string lowered = platform::unicode::lowercased(query);
    std::vector<const Node*> stack{root_.get()};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        const std::int64_t d = distance(lowered, node->normalizedText);
        if (d <= maxDistance) results.push_back({node->term, node->normalizedText, d});
        for (const auto& [key, child] : node->children)
            if (key >= std::max<std::int64_t>(d - maxDistance, 0) && key <= d + maxDistance) stack.push_back(child.get());
    }
    return results;
}

}  // namespace kestrune::asr
