#include "kestrune/diarizer/offline/clustering/kmeans_clustering.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "kestrune/diarizer/offline/utils/diarization_signposter.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {

namespace {

using Vectors = std::vector<std::vector<double>>;
constexpr double largestDistance = std::numeric_limits<double>::max();

const AppLogger& kmeansClusteringLogger() {
    static const AppLogger value("KMeansClustering");
    return value;
}

const platform::Signposter& kmeansClusteringSignposter() {
    static const platform::Signposter value = diarizationSignposter();
    return value;
}

Vectors normalizeEmbeddings(const Vectors& embeddings) {
    Vectors normalized = embeddings;
    for (auto& vector : normalized) {
        double sumOfSquares = 0;
        for (const double v : vector) sumOfSquares += v * v;
        const double norm = std::sqrt(sumOfSquares);
        if (norm > 1e-10) {
            const double scale = 1 / norm;
            for (double& v : vector) v *= scale;
        }
    }
    return normalized;
}

double squaredDistance(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return largestDistance;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

Vectors initializeCentroids(const Vectors& embeddings, std::int64_t k, KMeansClustering::SeededRNG& rng) {
    std::vector<std::size_t> indices(embeddings.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    rng.shuffle(indices);
    Vectors centroids;
    for (std::int64_t c = 0; c < k; ++c) centroids.push_back(embeddings[indices[static_cast<std::size_t>(c)]]);
    return centroids;
}

std::vector<std::int64_t> assignToCentroids(const Vectors& embeddings, const Vectors& centroids) {
    std::vector<std::int64_t> assignments;
    assignments.reserve(embeddings.size());
    for (const auto& vector : embeddings) {
        std::int64_t best = 0;
        double bestDistance = largestDistance;
        for (std::size_t c = 0; c < centroids.size(); ++c) {
            const double distance = squaredDistance(vector, centroids[c]);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<std::int64_t>(c);
            }
        }
        assignments.push_back(best);
    }
    return assignments;
}

Vectors updateCentroids(const Vectors& embeddings, const std::vector<std::int64_t>& assignments, std::int64_t k,
                        std::size_t dimension, KMeansClustering::SeededRNG& rng) {
    Vectors sums(static_cast<std::size_t>(k), std::vector<double>(dimension, 0.0));
    std::vector<std::int64_t> counts(static_cast<std::size_t>(k), 0);
    for (std::size_t i = 0; i < embeddings.size(); ++i) {
        const auto cluster = static_cast<std::size_t>(assignments[i]);
        for (std::size_t j = 0; j < dimension && j < embeddings[i].size(); ++j) sums[cluster][j] += embeddings[i][j];
        ++counts[cluster];
    }
    for (std::size_t c = 0; c < sums.size(); ++c) {
        if (counts[c] > 0) {
            const double scale = 1.0 / static_cast<double>(counts[c]);
            for (double& v : sums[c]) v *= scale;
        } else if (!embeddings.empty()) {
            // An emptied cluster restarts from a random embedding, so k centroids always come back.
            sums[c] = embeddings[static_cast<std::size_t>(rng.bounded(embeddings.size()))];
        }
    }
    return sums;
}

}  // namespace

std::uint64_t KMeansClustering::SeededRNG::next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state;
}

std::uint64_t KMeansClustering::SeededRNG::bounded(std::uint64_t bound) {
    unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
    auto low = static_cast<std::uint64_t>(product);
    if (low < bound) {
        const std::uint64_t threshold = (0 - bound) % bound;  // (2^64 - bound) mod bound
        while (low < threshold) {
            product = static_cast<unsigned __int128>(next()) * bound;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

KMeansClustering::Result KMeansClustering::clusterWithCentroids(const Vectors& embeddings, std::int64_t numClusters,
                                                                std::int64_t maxIterations,
                                                                std::optional<std::uint64_t> seed) {
    const platform::SignpostInterval interval(kmeansClusteringSignposter(), "KMeans Clustering");
    const auto n = static_cast<std::int64_t>(embeddings.size());
    if (n == 0) return {};
    const std::size_t d = embeddings.front().size();
    const std::int64_t k = std::min(numClusters, n);
    if (d == 0 || k <= 0) return {std::vector<std::int64_t>(static_cast<std::size_t>(n), 0), {}};
    if (numClusters >= n) {
        Result identity{{}, embeddings};
        for (std::int64_t i = 0; i < n; ++i) identity.clusters.push_back(i);
        return identity;
    }

    SeededRNG rng(seed);
    const Vectors normalized = normalizeEmbeddings(embeddings);
    Vectors centroids = initializeCentroids(normalized, numClusters, rng);
    std::vector<std::int64_t> assignments(static_cast<std::size_t>(n), 0);
    for (std::int64_t iteration = 0; iteration < maxIterations; ++iteration) {
        auto next = assignToCentroids(normalized, centroids);
        if (next == assignments) break;
        centroids = updateCentroids(normalized, next, numClusters, d, rng);
        if (iteration >= 81) kmeansClusteringLogger().warning("K-Means slow convergence at iteration " + std::to_string(iteration + 1));
        assignments = std::move(next);
    }
    return {std::move(assignments), std::move(centroids)};
}

KMeansClustering::Result KMeansClustering::clusterWithCentroidsNInit(const Vectors& embeddings,
                                                                     std::int64_t numClusters,
                                                                     std::int64_t maxIterations, std::int64_t nInit,
                                                                     std::uint64_t baseSeed) {
    if (numClusters < static_cast<std::int64_t>(embeddings.size()) && nInit >= 2) {
        const Vectors normalized = normalizeEmbeddings(embeddings);
        std::optional<Result> best;
        double bestInertia = largestDistance;
        for (std::int64_t run = 0; run < nInit; ++run) {
            auto result = clusterWithCentroids(embeddings, numClusters, maxIterations,
                                               baseSeed + static_cast<std::uint64_t>(run));
            double inertia = 0;
            for (std::size_t i = 0; i < result.clusters.size(); ++i) {
                const auto cluster = result.clusters[i];
                if (cluster < 0 || cluster >= static_cast<std::int64_t>(result.centroids.size())) continue;
                inertia += squaredDistance(normalized[i], result.centroids[static_cast<std::size_t>(cluster)]);
            }
            if (inertia < bestInertia) {
                bestInertia = inertia;
                best = std::move(result);
            }
        }
        if (best) return std::move(*best);
    }
    return clusterWithCentroids(embeddings, numClusters, maxIterations, baseSeed);
}

}  // namespace kestrune::diarizer
