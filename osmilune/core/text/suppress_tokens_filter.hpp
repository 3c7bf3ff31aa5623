// Suppresses a fixed list of token ids at every step.
#pragma once

#include "osmilune/core/text/logits_filtering.hpp"

namespace osmilune {

class SuppressTokensFilter : public LogitsFiltering {
public:
    // Negative ids are kept but never match a logit; their presence is logged once, here.
    explicit SuppressTokensFilter(std::vector<std::int64_t> suppressTokens);

    platform::ml::MultiArray filterLogits(const platform::ml::MultiArray& logits,
                                          const std::vector<std::int64_t>& tokens) const override;

    std::vector<std::int64_t> suppressTokens;
    std::vector<std::vector<std::int64_t>> suppressTokenIndexes;  // [0, 0, t] per token, in order
};

}  // namespace osmilune
