#include "kestrune/diarizer/offline/clustering/constrained_cluster_assignment.hpp"

#include <map>

#include "kestrune/diarizer/hungarian_assignment.hpp"

namespace kestrune::diarizer {

std::vector<std::int64_t> ConstrainedClusterAssignment::assign(const std::vector<std::vector<double>>& scores,
                                                               const std::vector<std::int64_t>& chunkIndices) {
    std::vector<std::int64_t> assignment(scores.size(), -2);
    std::map<std::int64_t, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < scores.size() && i < chunkIndices.size(); ++i) members[chunkIndices[i]].push_back(i);
    for (const auto& [chunk, indices] : members) {
        std::vector<std::vector<double>> rows;
        rows.reserve(indices.size());
        for (const auto index : indices) rows.push_back(scores[index]);
        const auto columns = HungarianAssignment::maxScoreAssignment(rows);
        for (std::size_t k = 0; k < indices.size(); ++k) assignment[indices[k]] = columns[k] < 0 ? -2 : columns[k];
    }
    return assignment;
}

}  // namespace kestrune::diarizer
