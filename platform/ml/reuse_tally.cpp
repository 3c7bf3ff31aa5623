#include "platform/ml/reuse_tally.hpp"

#include <algorithm>

#include "platform/ml/kept_values.hpp"

namespace platform::ml {

namespace {
thread_local ReuseTally* innermost = nullptr;
}  // namespace

ReuseTally::ReuseTally() : outer_(innermost) { innermost = this; }

ReuseTally::~ReuseTally() { innermost = outer_; }

size_t ReuseTally::keptBytes() const {
    size_t bytes = 0;
    for (const auto& [model, kept] : kept_) bytes += kept;
    return bytes;
}

void ReuseTally::count(const KeptValues* keptValues, int64_t regionsTaken) {
    if (!innermost) return;
    const size_t kept = keptValues ? keptValues->keptBytes() : 0;
    for (ReuseTally* tally = innermost; tally; tally = tally->outer_) {
        tally->regions_ += regionsTaken;
        ++tally->predictions_;
        auto it = std::find_if(tally->kept_.begin(), tally->kept_.end(), [&](const auto& entry) { return entry.first == keptValues; });
        if (it == tally->kept_.end()) {
            tally->kept_.emplace_back(keptValues, kept);
        } else {
            it->second = kept;
        }
    }
}

}  // namespace platform::ml
