// Optimal one-to-one assignment: minimum total cost on a square integer matrix (the Hungarian
// method with potentials) and maximum total score on a rectangular matrix of scores.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::diarizer {

struct HungarianAssignment {
    HungarianAssignment() = delete;

    // For each row its column, or -1 when the row is left over (more rows than columns).
    // Rows must all be as long as the first. Scores closer than one millionth compare equal;
    // NaN and infinite scores count as the lowest finite score less 1.
    static std::vector<std::int64_t> maxScoreAssignment(const std::vector<std::vector<double>>& scores);

    // `costSquare` is n x n, row-major; for each row its column. Ties go to the lowest column.
    static std::vector<std::int64_t> solve(const std::vector<std::int64_t>& costSquare, std::int64_t n);
};

}  // namespace kestrune::diarizer
