#include "kestrune/diarizer/hungarian_assignment.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune::diarizer {

std::vector<std::int64_t> HungarianAssignment::maxScoreAssignment(const std::vector<std::vector<double>>& scores) {
    const std::size_t rows = scores.size();
    if (rows == 0) return {};
    const std::size_t columns = scores.front().size();
    if (columns == 0) return std::vector<std::int64_t>(rows, -1);

    bool anyFinite = false;
    double maximum = 0, minimum = 0;
    for (const auto& row : scores) {
        for (const double score : row) {
            if (!std::isfinite(score)) continue;
            if (!anyFinite) {
                maximum = minimum = score;
                anyFinite = true;
            } else {
                maximum = std::max(maximum, score);
                minimum = std::min(minimum, score);
            }
        }
    }
    const double filler = anyFinite ? minimum - 1 : -1;

    const std::size_t n = std::max(rows, columns);
    std::vector<std::int64_t> cost(n * n, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const double given = c < scores[r].size() ? scores[r][c] : filler;
            const double score = std::isfinite(given) ? given : filler;
            cost[r * n + c] = static_cast<std::int64_t>((maximum - score) * 1'000'000);
        }
    }
    const auto columnOf = solve(cost, static_cast<std::int64_t>(n));
    std::vector<std::int64_t> assignment(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        assignment[r] = columnOf[r] >= static_cast<std::int64_t>(columns) ? -1 : columnOf[r];
    }
    return assignment;
}

std::vector<std::int64_t> HungarianAssignment::solve(const std::vector<std::int64_t>& costSquare, std::int64_t n) {
    if (n <= 0) return {};
    constexpr std::int64_t infinity = std::numeric_limits<std::int64_t>::max() / 4;
    const auto size = static_cast<std::size_t>(n) + 1;
    // 1-based: row and column 0 are the method's sentinels.
    std::vector<std::int64_t> u(size, 0), v(size, 0), p(size, 0), way(size, 0), minv(size);
    std::vector<bool> used(size);
    const auto cost = [&](std::int64_t row, std::int64_t column) {
        return costSquare[static_cast<std::size_t>((row - 1) * n + (column - 1))];
    };
    for (std::int64_t i = 1; i <= n; ++i) {
        p[0] = i;
        std::int64_t j0 = 0;
        std::fill(minv.begin(), minv.end(), infinity);
        std::fill(used.begin(), used.end(), false);
        do {
            used[j0] = true;
            const std::int64_t i0 = p[j0];
            std::int64_t delta = infinity, j1 = 0;
            for (std::int64_t j = 1; j <= n; ++j) {
                if (used[j]) continue;
                const std::int64_t current = cost(i0, j) - u[i0] - v[j];
                if (current < minv[j]) {
                    minv[j] = current;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            for (std::int64_t j = 0; j <= n; ++j) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const std::int64_t j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<std::int64_t> answer(static_cast<std::size_t>(n), -1);
    for (std::int64_t j = 1; j <= n; ++j) {
        if (p[j] != 0) answer[static_cast<std::size_t>(p[j] - 1)] = j - 1;
    }
    return answer;
}

}  // namespace kestrune::diarizer
