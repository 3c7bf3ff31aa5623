// Where two token sequences overlap: the longest tail of one that opens the other, the longest
// run of one's tail found near the other's start, or an element-wise alignment (longest common
// subsequence). Stateless and generic; the caller's matcher decides which elements are equal
// (left element first), so ids can be compared alone or together with their timing.
//
//   auto overlap = SequenceMatcher::findSuffixPrefixMatch(previous, current, 8, std::equal_to<>());
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace kestrune::asr {

struct SequenceMatch {
    std::ptrdiff_t leftStartIndex = 0;
    std::ptrdiff_t rightStartIndex = 0;
    std::ptrdiff_t length = 0;
    bool operator==(const SequenceMatch&) const = default;
};

struct SequenceMatcher {
    // The longest n >= 2 (at most maxOverlap) with previous's last n equal to current's first n.
    template <typename T, typename Matcher>
    static std::optional<SequenceMatch> findSuffixPrefixMatch(const std::vector<T>& previous,
                                                              const std::vector<T>& current,
                                                              std::ptrdiff_t maxOverlap, Matcher&& matcher) {
        const auto leftCount = static_cast<std::ptrdiff_t>(previous.size());
        const auto rightCount = static_cast<std::ptrdiff_t>(current.size());
        const std::ptrdiff_t longest = std::min({leftCount, rightCount, maxOverlap});
        for (std::ptrdiff_t n = longest; n >= 2; --n) {
            if (runMatches(previous, leftCount - n, current, 0, n, matcher))
                return SequenceMatch{leftCount - n, 0, n};
        }
        return std::nullopt;
    }

    // The longest run (>= 2) lying in previous's last maxSearchLength elements and starting at
    // one of current's first boundarySearchFrames positions; ties go to the earliest left start,
    // then the earliest right start.
    template <typename T, typename Matcher>
    static std::optional<SequenceMatch> findBoundedSubstringMatch(const std::vector<T>& previous,
                                                                  const std::vector<T>& current,
                                                                  std::ptrdiff_t maxSearchLength,
                                                                  std::ptrdiff_t boundarySearchFrames,
                                                                  Matcher&& matcher) {
        const auto leftCount = static_cast<std::ptrdiff_t>(previous.size());
        const auto rightCount = static_cast<std::ptrdiff_t>(current.size());
        if (leftCount < 2 || rightCount < 2) return std::nullopt;
        const std::ptrdiff_t searchStart = std::max<std::ptrdiff_t>(0, leftCount - maxSearchLength);
        for (std::ptrdiff_t length = std::min(rightCount, maxSearchLength); length >= 2; --length) {
            const std::ptrdiff_t rightEnd = std::min(rightCount - length + 1, boundarySearchFrames);
            for (std::ptrdiff_t leftStart = searchStart; leftStart <= leftCount - length; ++leftStart) {
                for (std::ptrdiff_t rightStart = 0; rightStart < rightEnd; ++rightStart) {
                    if (runMatches(previous, leftStart, current, rightStart, length, matcher))
                        return SequenceMatch{leftStart, rightStart, length};
                }
            }
        }
        return std::nullopt;
    }

    // One entry of length 1 per aligned pair, in ascending order; the walk back steps along
    // right when both directions keep the same length.
    template <typename T, typename Matcher>
    static std::vector<SequenceMatch> findLongestCommonSubsequence(const std::vector<T>& left,
                                                                   const std::vector<T>& right,
                                                                   Matcher&& matcher) {
        const std::size_t n = left.size(), m = right.size();
        const std::size_t columns = m + 1;
        std::vector<std::ptrdiff_t> table((n + 1) * columns, 0);
        auto at = [&](std::size_t i, std::size_t j) -> std::ptrdiff_t& { return table[i * columns + j]; };
        for (std::size_t i = 1; i <= n; ++i) {
            for (std::size_t j = 1; j <= m; ++j) {
                at(i, j) = matcher(left[i - 1], right[j - 1]) ? at(i - 1, j - 1) + 1
                                                              : std::max(at(i - 1, j), at(i, j - 1));
            }
        }
        std::vector<SequenceMatch> matches;
        std::size_t i = n, j = m;
        while (i >= 1 && j >= 1) {
            if (matcher(left[i - 1], right[j - 1])) {
                matches.push_back({static_cast<std::ptrdiff_t>(i - 1), static_cast<std::ptrdiff_t>(j - 1), 1});
                --i;
                --j;
            } else if (at(i, j - 1) < at(i - 1, j)) {
                --i;
            } else {
                --j;
            }
        }
        std::reverse(matches.begin(), matches.end());
        return matches;
    }

private:
    template <typename T, typename Matcher>
    static bool runMatches(const std::vector<T>& left, std::ptrdiff_t leftStart, const std::vector<T>& right,
                           std::ptrdiff_t rightStart, std::ptrdiff_t length, Matcher& matcher) {
        for (std::ptrdiff_t k = 0; k < length; ++k) {
            if (!matcher(left[leftStart + k], right[rightStart + k])) return false;
        }
        return true;
    }
};

}  // namespace kestrune::asr
