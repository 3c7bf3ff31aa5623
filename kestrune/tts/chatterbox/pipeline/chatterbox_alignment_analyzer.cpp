#include "kestrune/tts/chatterbox/pipeline/chatterbox_alignment_analyzer.hpp"

#include <algorithm>

namespace kestrune::tts {

namespace {

constexpr int64_t maxBackwardMove = 3;
constexpr int64_t maxForwardMove = 6;
constexpr int64_t endMargin = 3;
constexpr int64_t minTextForSuppression = 6;
constexpr int64_t tailColumns = 3;
constexpr float tailLimit = 5.0f;
constexpr int64_t excludedHeadColumns = 5;
constexpr float repetitionLimit = 5.0f;
constexpr size_t historyLength = 8;
constexpr float suppressingLogit = -32768.0f;
constexpr float forcingLogit = 32768.0f;

}  // namespace

void ChatterboxAlignmentAnalyzer::step(std::vector<float>& logits, const std::vector<std::vector<float>>& alignRows,
                                       std::optional<int64_t> nextToken) {
    const int64_t S = std::max<int64_t>(textEnd - textStart, 0);
    if (alignRows.empty() || textStart < 0 || eosIndex < 0 || int64_t(logits.size()) <= eosIndex) return;

    for (const auto& row : alignRows) {
        std::vector<float> cut(size_t(S), 0.0f);
        const int64_t end = std::min<int64_t>(int64_t(row.size()), textEnd);
        // Only the first currFramePos + 1 text positions can carry attention at this step.
        const int64_t visible = std::min<int64_t>(end - textStart, currFramePos + 1);
        for (int64_t k = 0; k < visible; ++k) cut[size_t(k)] = row[size_t(textStart + k)];
        alignment.push_back(std::move(cut));
    }

    const auto& last = alignment.back();
    const int64_t cur = last.empty() ? 0 : int64_t(std::max_element(last.begin(), last.end()) - last.begin());
    const int64_t move = cur - textPosition;
    if (move >= -maxBackwardMove && move <= maxForwardMove) textPosition = cur;

    const int64_t T = int64_t(alignment.size());
    if (!complete) complete = textPosition >= S - endMargin;

    bool longTail = false, alignmentRepetition = false;
    if (complete) {
        if (!completedAt) completedAt = T;
        const int64_t tail = std::min(tailColumns, S);
        float tailSums[tailColumns] = {0, 0, 0};
        float repetition = 0;
        for (int64_t t = *completedAt; t < T; ++t) {
            const auto& row = alignment[size_t(t)];
            for (int64_t k = 0; k < tail; ++k) tailSums[k] += row[size_t(S - tail + k)];
            if (S >= minTextForSuppression) {
                repetition += std::max(0.0f, *std::max_element(row.begin(), row.end() - excludedHeadColumns));
            }
        }
        longTail = std::any_of(tailSums, tailSums + tail, [](float sum) { return sum >= tailLimit; });
        alignmentRepetition = repetition > repetitionLimit;
    }

    if (nextToken) {
        generatedTokens.push_back(*nextToken);
        if (generatedTokens.size() > historyLength) {
            generatedTokens.erase(generatedTokens.begin(), generatedTokens.end() - historyLength);
        }
    }
    const size_t n = generatedTokens.size();
    const bool tokenRepetition = n >= 3 && generatedTokens[n - 1] == generatedTokens[n - 2];

    if (S >= minTextForSuppression && cur < S - endMargin) logits[size_t(eosIndex)] = suppressingLogit;
    if (longTail || alignmentRepetition || tokenRepetition) {
        std::fill(logits.begin(), logits.end(), suppressingLogit);
        logits[size_t(eosIndex)] = forcingLogit;
    }
    ++currFramePos;
}

}  // namespace kestrune::tts
