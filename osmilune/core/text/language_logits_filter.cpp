#include "osmilune/core/text/language_logits_filter.hpp"

#include "tarvenic/core/ml_model_extensions.hpp"

namespace osmilune {

LanguageLogitsFilter::LanguageLogitsFilter(std::set<std::int64_t> languageTokens, std::int64_t dim, std::int64_t begin)
    : allLanguageTokens(std::move(languageTokens)),
      logitsDim(dim),
      sampleBegin(begin),
      nonLanguageTokenIndexes(getNonLanguageTokenIndexes(dim, allLanguageTokens)) {}

std::vector<std::vector<std::int64_t>> LanguageLogitsFilter::getNonLanguageTokenIndexes(
    std::int64_t logitsDim, const std::set<std::int64_t>& allLanguageTokens) {
    std::vector<std::vector<std::int64_t>> indexes;
    for (std::int64_t t = 0; t < logitsDim; ++t) {
        if (!allLanguageTokens.contains(t)) indexes.push_back({0, 0, t});
    }
    return indexes;
}

platform::ml::MultiArray LanguageLogitsFilter::filterLogits(const platform::ml::MultiArray& logits,
                                                            const std::vector<std::int64_t>& tokens) const {
    if (static_cast<std::int64_t>(tokens.size()) >= sampleBegin) {
        tarvenic::fill(logits, nonLanguageTokenIndexes, suppressedLogit);
    }
    return logits;
}

}  // namespace osmilune
