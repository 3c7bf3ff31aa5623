// At the first sampled position only, suppresses the whitespace and end-of-text tokens, so a
// window never starts with a blank or ends before saying anything.
#pragma once

#include "osmilune/core/text/logits_filtering.hpp"
#include "osmilune/core/text/whisper_tokenizer.hpp"

namespace osmilune {

class SuppressBlankFilter : public LogitsFiltering {
public:
    SuppressBlankFilter(SpecialTokens specialTokens, std::int64_t sampleBegin);

    platform::ml::MultiArray filterLogits(const platform::ml::MultiArray& logits,
                                          const std::vector<std::int64_t>& tokens) const override;

    SpecialTokens specialTokens;
    std::int64_t sampleBegin;
    std::vector<std::vector<std::int64_t>> suppressTokenIndexes;
};

}  // namespace osmilune
