#include "kestrune/asr/shared/token_stream_merge.hpp"

#include <algorithm>

namespace kestrune::asr {

std::vector<std::int64_t> mergeTokenStreams(const std::vector<std::int64_t>& prefix,
                                            const std::vector<std::int64_t>& suffix, std::size_t windowTokens,
                                            std::size_t minMatch) {
    if (prefix.empty()) return suffix;
    if (suffix.empty()) return prefix;
    const std::size_t tailLength = std::min(windowTokens, prefix.size());
    const std::size_t headLength = std::min(windowTokens, suffix.size());
    std::vector<std::int64_t> merged = prefix;
    if (tailLength == 0 || headLength == 0) {
        merged.insert(merged.end(), suffix.begin(), suffix.end());
        return merged;
    }
    const auto tail = prefix.end() - std::ptrdiff_t(tailLength);
    // One row of run lengths ending at each head position, updated right to left in place.
    std::vector<std::size_t> runs(headLength + 1, 0);
    std::size_t bestLength = 0, bestHeadEnd = 0;
    for (std::size_t i = 1; i <= tailLength; ++i) {
        for (std::size_t j = headLength; j >= 1; --j) {
            runs[j] = tail[std::ptrdiff_t(i - 1)] == suffix[j - 1] ? runs[j - 1] + 1 : 0;
        }
        // Scanned in ascending head order so that the first run of a length wins.
        for (std::size_t j = 1; j <= headLength; ++j) {
            if (runs[j] > bestLength) {
                bestLength = runs[j];
                bestHeadEnd = j;
            }
        }
    }
    if (bestLength < minMatch || bestLength == 0) {
        merged.insert(merged.end(), suffix.begin(), suffix.end());
        return merged;
    }
    merged.insert(merged.end(), suffix.begin() + std::ptrdiff_t(bestHeadEnd), suffix.end());
    return merged;
}

}  // namespace kestrune::asr
