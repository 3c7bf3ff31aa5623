#include "platform/ml/vocabulary_gaps.hpp"

#include <algorithm>
#include <limits>

namespace platform::ml {

std::int64_t declaredTokenCount(const Model& model, const std::string& output) {
    const auto* description = model.modelDescription().output(output);
    if (!description || !description->multiArrayConstraint || description->multiArrayConstraint->shape.empty()) return 0;
    return std::max<std::int64_t>(description->multiArrayConstraint->shape.back(), 0);
}

bool scoresTokenId(const Model& model, const std::string& output, std::int64_t id) {
    const std::int64_t width = declaredTokenCount(model, output);
    return id >= 0 && id < (width > 0 ? width : std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1);
}

VocabularyGaps::VocabularyGaps(std::string fileName, std::function<void(const std::string&)> say)
    : fileName_(std::move(fileName)), say_(std::move(say)) {}

std::int64_t VocabularyGaps::noteCoverage(std::int64_t tokenCount, std::vector<std::int64_t> ids,
                                          std::int64_t coveredFrom) const {
    const std::int64_t end = std::clamp<std::int64_t>(coveredFrom, 0, std::max<std::int64_t>(tokenCount, 0));
    std::erase_if(ids, [&](std::int64_t id) { return id < 0 || id >= end; });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::int64_t missing = end - static_cast<std::int64_t>(ids.size());
    if (missing == 0) return 0;
    // The first id whose place in the sorted ids is taken by a larger one.
    const auto gap = std::adjacent_find(ids.begin(), ids.end(), [](std::int64_t a, std::int64_t b) { return b != a + 1; });
    std::int64_t first = 0;
    if (!ids.empty() && ids.front() == 0) first = gap == ids.end() ? ids.back() + 1 : *gap + 1;
    if (say_)
        say_(fileName_ + " has no piece for " + std::to_string(missing) + " of the model's " +
             std::to_string(tokenCount) + " token ids (the first is " + std::to_string(first) +
             "); a text with them leaves them out");
    return missing;
}

void VocabularyGaps::noteMissing(std::int64_t id) const {
    {
        const std::lock_guard guard(lock_);
        if (!said_.insert(id).second) return;
    }
    if (say_) say_(fileName_ + " has no piece for the decoded token id " + std::to_string(id) + "; the text leaves it out");
}

}  // namespace platform::ml
