// Finds where one term's token sequence was spoken in a matrix of per-frame CTC log-probabilities
// without decoding: a best-path alignment over the tokens interleaved with blanks that may start
// and end at any frame. Token id -1 is a wildcard absorbing one or more frames at no cost.
// Pure functions; all sums are 32-bit float additions (emission + chosen predecessor).
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::asr {

struct CtcDPAlgorithm {
    struct Detection {
        float score = 0;
        std::int64_t startFrame = 0;
        std::int64_t endFrame = 0;  // exclusive
        bool operator==(const Detection&) const = default;
    };

    // (T + 1) rows of N + 1 entries: row t has consumed frames 0 ... t - 1, column k is the
    // prefix of k tokens. backtrack is the first frame of the path, lastMatch one past the last
    // frame in which a token or wildcard was emitted.
    struct DPTable {
        std::vector<std::vector<float>> dp;
        std::vector<std::vector<std::int64_t>> backtrack;
        std::vector<std::vector<std::int64_t>> lastMatch;
    };

    static std::int64_t nonWildcardCount(const std::vector<std::int64_t>& tokens);

    static DPTable fillDPTable(const std::vector<std::vector<float>>& logProbs,
                               const std::vector<std::int64_t>& keywordTokens, std::int64_t blankId);

    // Peaks of the per-frame score of the whole term, normalised by its non-wildcard token count,
    // at or above minScore (the best row when no peak qualifies); with mergeOverlap, overlapping
    // or touching detections are merged and the result is ordered by start frame.
    static std::vector<Detection> ctcWordSpotMultiple(const std::vector<std::vector<float>>& logProbs,
                                                      const std::vector<std::int64_t>& keywordTokens,
                                                      float minScore, bool mergeOverlap, std::int64_t blankId);

    // The merge step of ctcWordSpotMultiple: sorted by start (stable), each detection that
    // overlaps or touches the last kept one joins it with the better score and that score's
    // start (the earlier one's on ties) and the later end.
    static std::vector<Detection> mergeOverlapping(std::vector<Detection> detections);
};

}  // namespace kestrune::asr
