// Edit distance between texts (by user-perceived characters) or between sequences.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kestrune {

struct StringUtils {
    // Characters are extended grapheme clusters, equal when canonically equivalent.
    static std::size_t levenshteinDistance(std::string_view a, std::string_view b);

    template <typename Sequence>
        requires(!std::is_convertible_v<const Sequence&, std::string_view>)
    static std::size_t levenshteinDistance(const Sequence& a, const Sequence& b) {
        const std::size_t m = std::size(a), n = std::size(b);
        if (m == 0) return n;
        if (n == 0) return m;
        // Two rows of the (m + 1) x (n + 1) table are enough.
        std::vector<std::size_t> previous(n + 1), current(n + 1);
        for (std::size_t j = 0; j <= n; ++j) previous[j] = j;
        auto ai = std::begin(a);
        for (std::size_t i = 1; i <= m; ++i, ++ai) {
            current[0] = i;
            auto bj = std::begin(b);
            for (std::size_t j = 1; j <= n; ++j, ++bj) {
                const std::size_t cost = *ai == *bj ? 0 : 1;
                current[j] = std::min({previous[j - 1] + cost, current[j - 1] + 1, previous[j] + 1});
            }
            std::swap(previous, current);
        }
        return previous[n];
    }
};

}  // namespace kestrune
