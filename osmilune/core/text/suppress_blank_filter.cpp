#include "osmilune/core/text/suppress_blank_filter.hpp"

#include "tarvenic/core/ml_model_extensions.hpp"

namespace osmilune {

SuppressBlankFilter::SuppressBlankFilter(SpecialTokens tokens, std::int64_t begin)
    : specialTokens(tokens),
      sampleBegin(begin),
      suppressTokenIndexes{{0, 0, tokens.whitespaceToken}, {0, 0, tokens.endToken}} {}

platform::ml::MultiArray SuppressBlankFilter::filterLogits(const platform::ml::MultiArray& logits,
                                                           const std::vector<std::int64_t>& tokens) const {
    if (static_cast<std::int64_t>(tokens.size()) == sampleBegin) {
        tarvenic::fill(logits, suppressTokenIndexes, suppressedLogit);
    }
    return logits;
}

}  // namespace osmilune
