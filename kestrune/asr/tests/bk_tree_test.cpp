#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/bk_tree/bk_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "kestrune/shared/string_utils.hpp"

namespace kestrune::asr {
namespace {

std::vector<std::pair<std::string, std::int64_t>> hits(const BKTree& tree, const std::string& query, std::int64_t radius) {
    std::vector<std::pair<std::string, std::int64_t>> found;
    for (const auto& result : tree.search(query, radius)) found.emplace_back(result.term.text, result.distance);
    std::sort(found.begin(), found.end());
    return found;
}

TEST(BKTreeTest, FindsEveryTermWithinTheRadius) {
    std::vector<CustomVocabularyTerm> terms;
    for (const char* text : {"Blockchain", "blockchain", "Kubernetes", "Kubernetis", "Kube", "Cube", "Tube", "Quorvane"})
        terms.emplace_back(text);
    const BKTree tree(terms);
    EXPECT_EQ(tree.count(), 8);
    EXPECT_FALSE(tree.isEmpty());
    using Hits = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(hits(tree, "BLOCKCHAIN", 0), (Hits{{"Blockchain", 0}, {"blockchain", 0}}));
    EXPECT_EQ(hits(tree, "kubernetes", 1), (Hits{{"Kubernetes", 0}, {"Kubernetis", 1}}));
    EXPECT_EQ(hits(tree, "cube", 1), (Hits{{"Cube", 0}, {"Kube", 1}, {"Tube", 1}}));
    // Against a plain scan of every term, for every radius.
    for (const std::string query : {"kub", "qorvane", "tubes", "x"}) {
        for (std::int64_t radius = 0; radius <= 6; ++radius) {
            Hits scan;
            for (const auto& term : terms) {
                const auto d = static_cast<std::int64_t>(StringUtils::levenshteinDistance(query, term.textLowercased));
                if (d <= radius) scan.emplace_back(term.text, d);
            }
            std::sort(scan.begin(), scan.end());
            EXPECT_EQ(hits(tree, query, radius), scan) << query << " " << radius;
        }
    }
}

TEST(BKTreeTest, EmptyTree) {
    const BKTree tree({});
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_EQ(tree.count(), 0);
    EXPECT_TRUE(tree.search("anything", 10).empty());
}

}  // namespace
}  // namespace kestrune::asr
