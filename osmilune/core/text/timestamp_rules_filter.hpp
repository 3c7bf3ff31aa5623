// Enforces the timestamp rules of a window: the no-timestamps token is never chosen,
// timestamps come in pairs and never go backwards, every segment has a nonzero length, and a
// timestamp is forced when all timestamps together are more probable than any other token.
#pragma once

#include "osmilune/core/text/logits_filtering.hpp"
#include "osmilune/core/text/whisper_tokenizer.hpp"

#include <optional>

namespace osmilune {

class TimestampRulesFilter : public LogitsFiltering {
public:
    TimestampRulesFilter(SpecialTokens specialTokens, std::int64_t sampleBegin,
                         std::optional<std::int64_t> maxInitialTimestampIndex, bool isModelMultilingual);

    platform::ml::MultiArray filterLogits(const platform::ml::MultiArray& logits,
                                          const std::vector<std::int64_t>& tokens) const override;

    SpecialTokens specialTokens;
    std::int64_t sampleBegin;
    std::optional<std::int64_t> maxInitialTimestampIndex;  // carried for callers; no rule reads it
    bool isModelMultilingual;

private:
    // The first sampled position for this list; absent on a multilingual model whose first
    // three tokens hold no task token (a previous-text prompt in front).
    std::optional<std::int64_t> sampleBeginFor(const std::vector<std::int64_t>& tokens) const;
    // Log-softmax, log-sum-exp over the timestamps and max over the rest, each rounded to
    // half precision as the decoder's own arithmetic would be; true when the timestamps win
    // strictly.
    bool sumOfProbabilityOverTimestampsIsAboveAnyOtherToken(const platform::ml::MultiArray& logits,
                                                            std::int64_t timeTokenBegin) const;
};

}  // namespace osmilune
