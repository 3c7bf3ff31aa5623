// VBx refinement against a plain scalar reference, its warm start and fallbacks, and the
// speaker-count re-clustering.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

#include "kestrune/diarizer/offline/clustering/vbx_clustering.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune::diarizer {
namespace {

using Rows = std::vector<std::vector<double>>;
using Labels = std::vector<std::int64_t>;

VBxClustering vbx(std::vector<double> psi, std::int64_t maxIterations = 20) {
    auto config = OfflineDiarizerConfig::defaultConfig();
    config.vbx.maxIterations = maxIterations;
    return VBxClustering(config, PLDATransform(nullptr, std::move(psi)));
}

// The iteration written out element by element, as the model defines it.
Rows referenceGamma(const Rows& x, const Labels& labels, const std::vector<double>& psi, std::size_t S,
                    int maxIterations, double epsilon, double Fa, double Fb) {
    const std::size_t N = x.size(), D = x[0].size();
    Rows gamma(N, std::vector<double>(S, 0.0));
    for (std::size_t t = 0; t < N; ++t) {
        double sum = 0;
        for (std::size_t s = 0; s < S; ++s) sum += gamma[t][s] = std::exp(7.0 * (s == std::size_t(labels[t]) ? 1 : 0));
        for (auto& g : gamma[t]) g /= sum;
    }
    std::vector<double> pi(S, 1.0 / S);
    std::vector<double> phi(psi);
    for (auto& p : phi) p = std::max(p, 1e-12);
    double previous = 0;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        Rows invL(S, std::vector<double>(D)), alpha(S, std::vector<double>(D));
        double elboTerms = 0;
        for (std::size_t s = 0; s < S; ++s) {
            double count = 0;
            for (std::size_t t = 0; t < N; ++t) count += gamma[t][s];
            for (std::size_t d = 0; d < D; ++d) {
                invL[s][d] = 1 / (1 + Fa / Fb * count * phi[d]);
                double statistic = 0;
                for (std::size_t t = 0; t < N; ++t) statistic += gamma[t][s] * x[t][d] * std::sqrt(phi[d]);
                alpha[s][d] = Fa / Fb * invL[s][d] * statistic;
                elboTerms += std::log(invL[s][d]) - invL[s][d] - alpha[s][d] * alpha[s][d] + 1;
            }
        }
        double evidence = 0;
        std::vector<double> newPi(S, 0.0);
        for (std::size_t t = 0; t < N; ++t) {
            double g = 0;
            for (std::size_t d = 0; d < D; ++d) g += x[t][d] * x[t][d];
            g = -0.5 * (g + D * std::log(2 * M_PI));
            std::vector<double> r(S);
            for (std::size_t s = 0; s < S; ++s) {
                double dot = 0, q = 0;
                for (std::size_t d = 0; d < D; ++d) {
                    dot += x[t][d] * std::sqrt(phi[d]) * alpha[s][d];
                    q += (invL[s][d] + alpha[s][d] * alpha[s][d]) * phi[d];
                }
                r[s] = Fa * (dot - 0.5 * q + g) + std::log(std::max(pi[s], 1e-8));
            }
            const double m = *std::max_element(r.begin(), r.end());
            double z = 0;
            for (std::size_t s = 0; s < S; ++s) z += std::exp(r[s] - m);
            for (std::size_t s = 0; s < S; ++s) newPi[s] += gamma[t][s] = std::exp(r[s] - m) / z;
            evidence += m + std::log(z);
        }
        const double total = std::accumulate(newPi.begin(), newPi.end(), 0.0);
        for (std::size_t s = 0; s < S; ++s) pi[s] = newPi[s] / total;
        const double elbo = evidence + 0.5 * Fb * elboTerms;
        if (iteration > 0 && std::abs(elbo - previous) < epsilon) break;
        previous = elbo;
    }
    return gamma;
}

TEST(VBxClustering, ThreeSeparatedGroupsMatchTheReference) {
    Rows rho;
    Labels labels;
    for (int i = 0; i < 12; ++i) {
        const int group = i % 3;
        std::vector<double> row(128);
        for (int d = 0; d < 128; ++d) row[d] = (d % 3 == group ? 1.0 : 0.0) + 0.05 * std::sin(7.0 * i + d);
        const double norm = std::sqrt(std::inner_product(row.begin(), row.end(), row.begin(), 0.0));
        for (double& v : row) v *= 30 / norm;
        rho.push_back(row);
        labels.push_back(group == 2 && i == 2 ? 1 : group);  // one row starts in the wrong cluster
    }
    std::vector<double> psi(128);
    for (int d = 0; d < 128; ++d) psi[d] = 0.5 + 0.25 * (d % 8);

    const auto output = vbx(psi).refine(rho, labels);
    ASSERT_EQ(output.gamma.size(), 12u);
    ASSERT_EQ(output.hardClusters.size(), 1u);
    for (int i = 3; i < 12; ++i) EXPECT_EQ(output.hardClusters[0][i], output.hardClusters[0][i % 3]) << i;
    EXPECT_EQ(std::set<std::int64_t>(output.hardClusters[0].begin(), output.hardClusters[0].end()).size(), 3u);
    EXPECT_EQ(output.numClusters, 3);
    EXPECT_FALSE(output.elbos.empty());
    EXPECT_LE(output.elbos.size(), 20u);
    EXPECT_NEAR(std::accumulate(output.pi.begin(), output.pi.end(), 0.0), 1, 1e-12);

    const auto expected = referenceGamma(rho, labels, psi, 3, 20, 1e-4, 0.07, 0.8);
    for (std::size_t t = 0; t < 12; ++t) {
        EXPECT_NEAR(std::accumulate(output.gamma[t].begin(), output.gamma[t].end(), 0.0), 1, 1e-12);
        for (std::size_t s = 0; s < 3; ++s) EXPECT_NEAR(output.gamma[t][s], expected[t][s], 1e-9) << t << "," << s;
    }
}

TEST(VBxClustering, WarmStartWithoutIterations) {
    const Rows rho{{1, 0}, {0, 1}, {1, 1}};
    const auto output = vbx({1, 1}, 0).refine(rho, {-1, 7, 1});
    const double e7 = std::exp(7.0);
    const std::size_t labelled[] = {0, 2, 1};  // -1 and 7 clamp to the first and last column
    for (std::size_t t = 0; t < 3; ++t) {
        for (std::size_t s = 0; s < 3; ++s) {
            EXPECT_NEAR(output.gamma[t][s], s == labelled[t] ? e7 / (e7 + 2) : 1 / (e7 + 2), 1e-12);
        }
    }
    EXPECT_NEAR(output.gamma[0][0], 0.9981796, 1e-7);
    EXPECT_NEAR(output.gamma[0][1], 0.0009102, 1e-7);
    EXPECT_EQ(output.pi, std::vector<double>(3, 1.0 / 3));
    EXPECT_TRUE(output.elbos.empty());
    EXPECT_EQ(output.hardClusters, (std::vector<Labels>{{0, 2, 1}}));
}

TEST(VBxClustering, OneInitialClusterAndMismatchedPsi) {
    kestrune::testing::CapturedLog captured;
    const auto output = vbx(std::vector<double>(127, 2.0)).refine(Rows(4, std::vector<double>(128, 0.5)), {3, 3, 3, 3});
    EXPECT_EQ(output.gamma, Rows(4, std::vector<double>{1.0}));
    EXPECT_EQ(output.pi, std::vector<double>{1.0});
    EXPECT_EQ(output.hardClusters, (std::vector<Labels>{{0, 0, 0, 0}}));
    const auto messages = captured.log().messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "PLDA psi dimension (127) mismatches rho dimension (128); falling back to identity"),
              messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "VBx warm start clusters: 1 histogram: [3: 4]"),
              messages.end());
}

TEST(VBxClustering, EmptyInputs) {
    kestrune::testing::CapturedLog captured;
    const auto none = vbx({}).refine({}, {});
    EXPECT_TRUE(none.gamma.empty() && none.pi.empty() && none.hardClusters.empty());
    EXPECT_EQ(none.numClusters, 0);
    EXPECT_TRUE(captured.log().messages().empty());
    vbx({}).refine({{}, {}}, {0, 1});
    EXPECT_EQ(captured.log().messages(), std::vector<std::string>{"VBx received empty feature vectors"});
}

TEST(VBxOutput, ClusterCounts) {
    VBxOutput output;
    output.numClusters = 4;
    EXPECT_EQ(output.activeClusterCount(), 4) << "no weights";
    EXPECT_EQ(output.assignedClusterCount(), 4) << "no responsibilities";
    output.pi = {0.5, 1e-7, std::nan(""), 0.5};
    EXPECT_EQ(output.activeClusterCount(), 2);
    output.gamma = {{0.2, 0.2, 0.6}, {0.5, 0.5, 0}, {std::nan(""), 0.1, 0}, {}};
    EXPECT_EQ(output.assignedClusterCount(), 3) << "columns 2, 0 and 1: a NaN never wins";
}

TEST(VBxClustering, ApplyConstraintsReclustersOutsideTheBounds) {
    const Rows embeddings{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
    const SpeakerCountConstraints bounds{std::nullopt, 2, 4};

    VBxOutput fiveSpeakers;
    for (int t = 0; t < 5; ++t) {
        fiveSpeakers.gamma.push_back(std::vector<double>(5, 0.0));
        fiveSpeakers.gamma.back()[t] = 1;
    }
    fiveSpeakers.pi = std::vector<double>(5, 0.2);
    fiveSpeakers.numClusters = 5;

    VBxOutput oneActive = fiveSpeakers;
    oneActive.gamma = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}};
    oneActive.pi = {1, 0, 0};
    oneActive.numClusters = 3;

    struct Case {
        const char* name;
        VBxOutput input;
        std::int64_t target, original;
        const char* message;
    };
    const Case cases[] = {
        {"five row maxima", fiveSpeakers, 4, 5, "Speaker count 5 outside bounds [2, 4]; re-clustering to 4"},
        {"one active weight", oneActive, 2, 1, "Speaker count 1 outside bounds [2, 4]; re-clustering to 2"},
    };
    for (const auto& c : cases) {
        kestrune::testing::CapturedLog captured;
        const auto output = VBxClustering::applyConstraints(c.input, embeddings, bounds);
        EXPECT_TRUE(output.wasAdjusted) << c.name;
        EXPECT_EQ(output.originalClusterCount, c.original) << c.name;
        EXPECT_EQ(output.numClusters, c.target) << c.name;
        EXPECT_EQ(output.centroids.size(), static_cast<std::size_t>(c.target)) << c.name;
        ASSERT_EQ(output.hardClusters.size(), 1u);
        EXPECT_EQ(std::set<std::int64_t>(output.hardClusters[0].begin(), output.hardClusters[0].end()).size(),
                  static_cast<std::size_t>(c.target)) << c.name;
        EXPECT_EQ(output.gamma, c.input.gamma) << c.name;
        const auto entries = captured.log().entries();
        ASSERT_FALSE(entries.empty()) << c.name;
        EXPECT_EQ(entries.front().message, c.message);
        EXPECT_EQ(entries.front().category, "OfflineVBx");
    }

    for (const auto& within : {VBxClustering::applyConstraints(fiveSpeakers, embeddings, std::nullopt),
                               VBxClustering::applyConstraints(fiveSpeakers, embeddings,
                                                               SpeakerCountConstraints{std::nullopt, 1, 5})}) {
        EXPECT_FALSE(within.wasAdjusted);
        EXPECT_EQ(within.hardClusters, fiveSpeakers.hardClusters);
        EXPECT_FALSE(within.originalClusterCount);
    }
}

}  // namespace
}  // namespace kestrune::diarizer
