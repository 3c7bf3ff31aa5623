#include "platform/ml/vocabulary_gaps.hpp"

#include <algorithm>

namespace platform::ml {

std::int64_t declaredTokenCount(const Model& model, const std::string& output) {
    const auto* description = model.modelDescription().output(output);
    if (!description || !description->multiArrayConstraint || description->multiArrayConstraint->shape.empty()) return 0;
    return std::max<std::int64_t>(description->multiArrayConstraint->shape.back(), 0);
}

VocabularyGaps::VocabularyGaps(std::string fileName, std::function<void(const std::string&)> say)
    : fileName_(std::move(fileName)), say_(std::move(say)) {}

std::int64_t VocabularyGaps::noteCoverage(std::int64_t tokenCount,
                                          const std::function<bool(std::int64_t)>& hasPiece) const {
    std::int64_t missing = 0;
    std::int64_t first = -1;
    for (std::int64_t id = 0; id < tokenCount; ++id) {
        if (hasPiece(id)) continue;
        if (missing++ == 0) first = id;
    }
    if (missing > 0 && say_)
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
