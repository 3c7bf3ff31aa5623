#include "tarvenic/hub/progress.hpp"

#include "platform/base/locked_field.hpp"

namespace tarvenic::hub {

std::int64_t Progress::totalUnitCount() const { return platform::lockedCopy(lock_, total_); }

void Progress::setTotalUnitCount(std::int64_t count) { platform::lockedStore(lock_, total_, count); }

std::int64_t Progress::completedUnitCount() const {
    std::lock_guard guard(lock_);
    std::int64_t count = completed_;
    for (const auto& [child, pending] : children_) {
        if (child->isFinished()) count += pending;
    }
    return count;
}

void Progress::setCompletedUnitCount(std::int64_t count) { platform::lockedStore(lock_, completed_, count); }

bool Progress::isFinished() const {
    std::lock_guard guard(lock_);
    return total_ > 0 && completed_ >= total_;
}

double Progress::fractionCompleted() const {
    std::lock_guard guard(lock_);
    if (total_ <= 0) return 0;
    double units = static_cast<double>(completed_);
    for (const auto& [child, pending] : children_) {
        const double fraction = child->isFinished() ? 1.0 : child->fractionCompleted();
        units += fraction * static_cast<double>(pending);
    }
    return units / static_cast<double>(total_);
}

void Progress::addChild(std::shared_ptr<Progress> child, std::int64_t pendingUnitCount) {
    std::lock_guard guard(lock_);
    children_.emplace_back(std::move(child), pendingUnitCount);
}

std::optional<double> Progress::throughput() const { return platform::lockedCopy(lock_, throughput_); }

void Progress::setThroughput(double bytesPerSecond) { platform::lockedStore(lock_, throughput_, bytesPerSecond); }

}  // namespace tarvenic::hub
