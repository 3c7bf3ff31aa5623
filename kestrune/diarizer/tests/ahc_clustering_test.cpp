// Agglomerative clustering: the top-down cut, first-appearance numbering and bad thresholds.
#include <gtest/gtest.h>

#include <limits>

#include "kestrune/diarizer/offline/clustering/ahc_clustering.hpp"
#include "kestrune/diarizer/tests/test_values.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::diarizer {
namespace {

using testing::nan;
using Labels = std::vector<std::int64_t>;
using Embeddings = std::vector<std::vector<double>>;

TEST(AHCClustering, CutsTheTreeAndNumbersByFirstAppearance) {
    struct Case {
        const char* name;
        Embeddings embeddings;
        double threshold;
        Labels expected;
    };
    const Case cases[] = {
        {"nothing", {}, 0.6, {}},
        {"empty vectors", {{}, {}, {}}, 0.6, {0, 0, 0}},
        {"one", {{1, 2}}, 0.6, {0}},
        {"{2} and {0, 1}", {{1, 0}, {0.99, 0.1}, {0, 1}}, 0.6, {0, 0, 1}},
        {"{0} and {1, 2}", {{0, 1}, {1, 0}, {0.99, 0.1}}, 0.6, {0, 1, 1}},
        {"identical at threshold 0", {{0.3, 0.4}, {0.3, 0.4}}, 0, {0, 0}},
        {"parallel vectors at threshold 0", {{1, 1}, {5, 5}, {0, 2}}, 0, {0, 0, 1}},
        {"threshold 2 joins everything", {{1, 0}, {-1, 0}, {0, 1}}, 2, {0, 0, 0}},
        {"zero vector is 1 from every unit vector", {{0, 0}, {1, 0}}, 0.99, {0, 1}},
        {"zero vector within 1", {{0, 0}, {1, 0}}, 1, {0, 0}},
    };
    const kestrune::testing::CapturedLog captured;
    const AHCClustering ahc;
    for (const auto& c : cases) EXPECT_EQ(ahc.cluster(c.embeddings, c.threshold), c.expected) << c.name;
}

TEST(AHCClustering, BadThresholdsAreClampedWithAWarning) {
    struct Case {
        double threshold;
        const char* warning;
        Labels expected;
    };
    const Embeddings embeddings{{1, 0}, {1, 0}, {0, 1}, {-1, 0}};
    const Case cases[] = {
        {3, "Clustering threshold 3.0 outside [0, 2]; clamping", {0, 0, 0, 0}},
        {-0.5, "Clustering threshold -0.5 outside [0, 2]; clamping", {0, 0, 1, 2}},
        {nan, "Clustering threshold is NaN; disabling AHC merging", {0, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        kestrune::testing::CapturedLog captured;
        EXPECT_EQ(AHCClustering().cluster(embeddings, c.threshold), c.expected) << c.warning;
        const auto entries = captured.log().entries();
        ASSERT_EQ(entries.size(), 1u) << c.warning;
        EXPECT_EQ(entries[0].message, c.warning);
        EXPECT_EQ(entries[0].category, "OfflineAHC");
    }
}

TEST(AHCClustering, AFailedLinkageLeavesEveryEmbeddingAlone) {
    kestrune::testing::CapturedLog captured;
    EXPECT_EQ(AHCClustering().cluster({{1, 0}, {nan, 1}, {1, 0}}, 0.6), (Labels{0, 1, 2}));
    EXPECT_EQ(captured.log().messages(), std::vector<std::string>{"fastcluster failed with status 5"});
}

}  // namespace
}  // namespace kestrune::diarizer
