#include "osmilune/core/text/timestamp_rules_filter.hpp"

#include "tarvenic/core/ml_model_extensions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace osmilune {

using platform::ml::roundToHalf;

TimestampRulesFilter::TimestampRulesFilter(SpecialTokens tokens, std::int64_t begin,
                                           std::optional<std::int64_t> maxInitialIndex, bool multilingual)
    : specialTokens(tokens),
      sampleBegin(begin),
      maxInitialTimestampIndex(maxInitialIndex),
      isModelMultilingual(multilingual) {}

std::optional<std::int64_t> TimestampRulesFilter::sampleBeginFor(const std::vector<std::int64_t>& tokens) const {
    if (!isModelMultilingual) return sampleBegin;
    const std::size_t looked = std::min<std::size_t>(tokens.size(), 3);
    for (std::size_t i = 0; i < looked; ++i) {
        if (tokens[i] == specialTokens.transcribeToken || tokens[i] == specialTokens.translateToken) {
            return std::max<std::int64_t>(sampleBegin, static_cast<std::int64_t>(i) + 1);
        }
    }
    return std::nullopt;
}

platform::ml::MultiArray TimestampRulesFilter::filterLogits(const platform::ml::MultiArray& logits,
                                                            const std::vector<std::int64_t>& tokens) const {
    const auto begin = sampleBeginFor(tokens);
    const auto n = static_cast<std::int64_t>(tokens.size());
    if (!begin || n < *begin) return logits;
    const std::int64_t timeBegin = specialTokens.timeTokenBegin;
    const std::int64_t noTimestamps = specialTokens.noTimestampsToken;
    suppressTokenRange(logits, noTimestamps, noTimestamps + 1);

    if (n > *begin) {
        const bool lastWasTimestamp = tokens[n - 1] >= timeBegin;
        // A single sampled timestamp counts as a completed pair.
        const bool penultimateWasTimestamp = n == *begin + 1 || tokens[n - 2] >= timeBegin;
        if (lastWasTimestamp) {
            if (penultimateWasTimestamp) {
                suppressTokenRange(logits, timeBegin, std::numeric_limits<std::int64_t>::max());
            } else {
                suppressTokenRange(logits, 0, specialTokens.endToken);
            }
        }
        std::optional<std::int64_t> lastTimestamp;
        for (std::int64_t i = *begin; i < n; ++i) {
            if (tokens[i] >= timeBegin) lastTimestamp = tokens[i];
        }
        if (lastTimestamp) {
            // After a complete pair the next timestamp must be strictly later; an open pair
            // may close on the same timestamp.
            const std::int64_t limit =
                lastWasTimestamp && !penultimateWasTimestamp ? *lastTimestamp : *lastTimestamp + 1;
            suppressTokenRange(logits, timeBegin, limit);
        }
    }

    if (sumOfProbabilityOverTimestampsIsAboveAnyOtherToken(logits, timeBegin)) {
        suppressTokenRange(logits, 0, timeBegin);
    }
    return logits;
}

bool TimestampRulesFilter::sumOfProbabilityOverTimestampsIsAboveAnyOtherToken(const platform::ml::MultiArray& logits,
                                                                             std::int64_t timeTokenBegin) const {
    const auto& shape = logits.shape();
    if (shape.size() != 3 || shape[0] != 1 || shape[1] != 1 || shape[2] == 0) return false;
    const std::vector<float> values = logits.toFloats();
    const auto count = static_cast<std::int64_t>(values.size());
    const std::int64_t offset = std::clamp<std::int64_t>(timeTokenBegin, 0, count);
    constexpr float negativeInfinity = -std::numeric_limits<float>::infinity();

    const float maximum = *std::max_element(values.begin(), values.end());
    if (!std::isfinite(maximum)) return false;  // everything masked, or an infinite logit
    float sum = 0;
    for (float v : values) sum += std::exp(v - maximum);
    const float logSum = std::log(sum);
    // Each log-probability is rounded to half; rounding keeps order, so the best text
    // log-probability is the rounded one of the largest text logit.
    const auto logProbability = [&](float v) { return roundToHalf(v - maximum - logSum); };

    float maxTextTokenLogProb = negativeInfinity;
    if (offset > 0) {
        maxTextTokenLogProb = logProbability(*std::max_element(values.begin(), values.begin() + offset));
    }
    float timestampMaximum = negativeInfinity;
    for (std::int64_t i = offset; i < count; ++i) timestampMaximum = std::max(timestampMaximum, logProbability(values[i]));
    float timestampLogProb = negativeInfinity;
    if (std::isfinite(timestampMaximum)) {
        float timestampSum = 0;
        for (std::int64_t i = offset; i < count; ++i) timestampSum += std::exp(logProbability(values[i]) - timestampMaximum);
        timestampLogProb = roundToHalf(timestampMaximum + std::log(timestampSum));
    }
    return timestampLogProb > maxTextTokenLogProb;
}

}  // namespace osmilune
