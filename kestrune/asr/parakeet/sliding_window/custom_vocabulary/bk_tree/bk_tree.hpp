// A metric tree over the edit distance between the lower-cased texts of vocabulary terms: finds
// every term within a radius of a query, pruning by the triangle inequality. Does not change
// after construction; any thread may search it.
//
//   BKTree tree(vocabulary.terms);
//   for (const auto& hit : tree.search("kubernetis", 2)) use(hit.term, hit.distance);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"

namespace kestrune::asr {

class BKTree {
public:
    struct SearchResult {
        CustomVocabularyTerm term;
        std::string normalizedText;
        std::int64_t distance = 0;
    };

    explicit BKTree(const std::vector<CustomVocabularyTerm>& terms);

    // Every term whose lower-cased text lies within `maxDistance` edits of the lower-cased query,
    // in no particular order.
    std::vector<SearchResult> search(const std::string& query, std::int64_t maxDistance) const;
    bool isEmpty() const { return root_ == nullptr; }
    std::int64_t count() const { return termCount_; }

private:
    struct Node {
        CustomVocabularyTerm term;
        std::string normalizedText;
        std::map<std::int64_t, std::unique_ptr<Node>> children;  // subtree at exactly that distance
    };

    std::unique_ptr<Node> root_;
    std::int64_t termCount_ = 0;
};

}  // namespace kestrune::asr
