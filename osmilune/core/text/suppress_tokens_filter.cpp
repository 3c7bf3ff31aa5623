#include "osmilune/core/text/suppress_tokens_filter.hpp"

#include "tarvenic/core/logging.hpp"
#include "tarvenic/core/ml_model_extensions.hpp"

#include <algorithm>

namespace osmilune {

SuppressTokensFilter::SuppressTokensFilter(std::vector<std::int64_t> tokens) : suppressTokens(std::move(tokens)) {
    if (std::any_of(suppressTokens.begin(), suppressTokens.end(), [](std::int64_t t) { return t < 0; })) {
        tarvenic::Logging::debug(
            "SuppressTokensFilter: ignoring negative ids in suppressTokens; the -1 sentinel (suppress default "
            "non-speech tokens) is not supported");
    }
    suppressTokenIndexes.reserve(suppressTokens.size());
    for (std::int64_t token : suppressTokens) suppressTokenIndexes.push_back({0, 0, token});
}

platform::ml::MultiArray SuppressTokensFilter::filterLogits(const platform::ml::MultiArray& logits,
                                                            const std::vector<std::int64_t>&) const {
    // Indexes outside the shape (negative ids, ids of V or more) are skipped by the fill.
    tarvenic::fill(logits, suppressTokenIndexes, suppressedLogit);
    return logits;
}

}  // namespace osmilune
