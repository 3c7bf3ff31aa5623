// Keeps only the language tokens, for the language detection step.
#pragma once

#include "osmilune/core/text/logits_filtering.hpp"

#include <set>

namespace osmilune {

class LanguageLogitsFilter : public LogitsFiltering {
public:
    // `logitsDim` must not be negative.
    LanguageLogitsFilter(std::set<std::int64_t> allLanguageTokens, std::int64_t logitsDim, std::int64_t sampleBegin);

    // Acts on every list of at least `sampleBegin` tokens.
    platform::ml::MultiArray filterLogits(const platform::ml::MultiArray& logits,
                                          const std::vector<std::int64_t>& tokens) const override;

    // [0, 0, t] for every t in 0 ..< logitsDim that is not a language token, ascending.
    static std::vector<std::vector<std::int64_t>> getNonLanguageTokenIndexes(
        std::int64_t logitsDim, const std::set<std::int64_t>& allLanguageTokens);

    std::set<std::int64_t> allLanguageTokens;
    std::int64_t logitsDim;
    std::int64_t sampleBegin;
    std::vector<std::vector<std::int64_t>> nonLanguageTokenIndexes;
};

}  // namespace osmilune
