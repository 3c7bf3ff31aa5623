#include "platform/ml/kept_values_hold.hpp"

#include <algorithm>
#include <atomic>

namespace platform::ml {

namespace {

thread_local KeptValuesHold* innermost = nullptr;

uint64_t newId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

KeptValuesHold::KeptValuesHold() : id_(newId()), outer_(innermost) { innermost = this; }

KeptValuesHold::~KeptValuesHold() {
    innermost = outer_;
    // A model unloaded since took its kept values with it.
    for (const auto& weak : touched_) {
        if (const auto kept = weak.lock()) kept->release(id_);
    }
}

KeptValues::Holders KeptValuesHold::open() {
    KeptValues::Holders ids;
    for (const KeptValuesHold* hold = innermost; hold; hold = hold->outer_) ids.push_back(hold->id_);
    return ids;
}

void KeptValuesHold::touched(const std::shared_ptr<KeptValues>& kept) {
    if (!kept) return;
    for (KeptValuesHold* hold = innermost; hold; hold = hold->outer_) {
        auto& list = hold->touched_;
        const bool known = std::any_of(list.begin(), list.end(), [&](const std::weak_ptr<KeptValues>& w) {
            return !w.owner_before(kept) && !kept.owner_before(w);
        });
        if (!known) list.push_back(kept);
    }
}

}  // namespace platform::ml
