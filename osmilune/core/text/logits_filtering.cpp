#include "osmilune/core/text/logits_filtering.hpp"

#include "tarvenic/core/ml_model_extensions.hpp"

#include <algorithm>

namespace osmilune {

void suppressTokenRange(const platform::ml::MultiArray& logits, std::int64_t begin, std::int64_t end) {
    const auto& shape = logits.shape();
    if (shape.size() != 3 || shape[0] != 1 || shape[1] != 1) return;
    const std::int64_t vocabularySize = shape[2];
    begin = std::clamp<std::int64_t>(begin, 0, vocabularySize);
    end = std::clamp<std::int64_t>(end, 0, vocabularySize);
    if (begin < end) tarvenic::fillLastDimension(logits, begin, end, suppressedLogit);
}

}  // namespace osmilune
