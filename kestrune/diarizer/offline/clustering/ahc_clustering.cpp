#include "kestrune/diarizer/offline/clustering/ahc_clustering.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "kestrune/fast_cluster_wrapper/fast_cluster_wrapper.h"
#include "platform/base/number_description.hpp"

namespace kestrune::diarizer {

namespace {

std::vector<double> normalizeFeatures(const std::vector<std::vector<double>>& embeddings, std::size_t dimension) {
    std::vector<double> flat(embeddings.size() * dimension);
    for (std::size_t i = 0; i < embeddings.size(); ++i) {
        const auto& embedding = embeddings[i];
        double sumOfSquares = 0;
        for (std::size_t k = 0; k < dimension; ++k) sumOfSquares += embedding[k] * embedding[k];
        const double scale = sumOfSquares > 0 ? 1 / std::sqrt(sumOfSquares) : 0;
        for (std::size_t k = 0; k < dimension; ++k) flat[i * dimension + k] = embedding[k] * scale;
    }
    return flat;
}

std::vector<std::int64_t> remapClusterIds(const std::vector<std::int64_t>& labels) {
    std::map<std::int64_t, std::int64_t> ids;
    std::vector<std::int64_t> remapped;
    remapped.reserve(labels.size());
    for (const auto label : labels) {
        remapped.push_back(ids.try_emplace(label, static_cast<std::int64_t>(ids.size())).first->second);
    }
    return remapped;
}

}  // namespace

std::vector<std::int64_t> AHCClustering::cluster(const std::vector<std::vector<double>>& embeddingFeatures,
                                                 double threshold) const {
    const std::size_t n = embeddingFeatures.size();
    if (n == 0) return {};
    const std::size_t d = embeddingFeatures.front().size();
    if (d == 0) return std::vector<std::int64_t>(n, 0);
    if (n == 1) return {0};

    const platform::SignpostInterval interval(signposter, "Agglomerative Hierarchical Clustering");
    const auto flat = normalizeFeatures(embeddingFeatures, d);
    std::vector<double> dendrogram(4 * n - 4, 0.0);
    const auto status = fastcluster_compute_centroid_linkage(flat.data(), n, d, dendrogram.data(), dendrogram.size());
    if (status != FASTCLUSTER_WRAPPER_SUCCESS) {
        logger.error("fastcluster failed with status " + std::to_string(status));
        std::vector<std::int64_t> identity(n);
        for (std::size_t i = 0; i < n; ++i) identity[i] = static_cast<std::int64_t>(i);
        return identity;
    }
    const double clamped = clampDistanceThreshold(threshold);
    return remapClusterIds(assignmentsFromDendrogram(dendrogram, static_cast<std::int64_t>(n), clamped));
}

double AHCClustering::clampDistanceThreshold(double threshold) const {
    if (std::isnan(threshold)) {
        logger.warning("Clustering threshold is NaN; disabling AHC merging");
        return 0;
    }
    if (threshold < 0 || threshold > 2) {
        logger.warning("Clustering threshold " + platform::numberDescription(threshold) + " outside [0, 2]; clamping");
    }
    return std::max(std::min(threshold, 2.0), 0.0);
}

std::vector<std::int64_t> AHCClustering::assignmentsFromDendrogram(const std::vector<double>& dendrogram,
                                                                   std::int64_t count, double distanceThreshold) {
    if (count < 1) return {};
    if (count == 1) return {0};
    const std::int64_t nodes = 2 * count - 1;
    std::vector<std::int64_t> left(nodes, -1), right(nodes, -1);
    std::vector<double> height(nodes, 0.0);
    for (std::int64_t k = 0; k + 1 < count; ++k) {
        left[count + k] = static_cast<std::int64_t>(dendrogram[4 * k]);
        right[count + k] = static_cast<std::int64_t>(dendrogram[4 * k + 1]);
        height[count + k] = dendrogram[4 * k + 2];
    }

    std::vector<std::int64_t> labels(count, -1);
    std::int64_t nextLabel = 0;
    std::vector<std::int64_t> stack{nodes - 1};
    while (!stack.empty()) {
        const std::int64_t node = stack.back();
        stack.pop_back();
        if (node < 0) continue;
        if (node >= count) {
            if (height[node] <= distanceThreshold) {
                std::vector<std::int64_t> subtree{node};
                while (!subtree.empty()) {
                    const std::int64_t member = subtree.back();
                    subtree.pop_back();
                    if (member < 0) continue;
                    if (member < count) {
                        labels[member] = nextLabel;
                    } else {
                        subtree.push_back(left[member]);
                        subtree.push_back(right[member]);
                    }
                }
                ++nextLabel;
            } else {
                if (left[node] >= 0) stack.push_back(left[node]);
                if (right[node] >= 0) stack.push_back(right[node]);
            }
        } else if (labels[node] < 0) {
            labels[node] = nextLabel++;
        }
    }
    for (auto& label : labels) {
        if (label < 0) label = nextLabel++;
    }
    return labels;
}

}  // namespace kestrune::diarizer
