#include "tarvenic/hub/progress.hpp"

namespace tarvenic::hub {

std::int64_t Progress::totalUnitCount() const {
    std::lock_guard guard(lock_);
    return total_;
}

void Progress::setTotalUnitCount(std::int64_t count) {
    std::lock_guard guard(lock_);
    total_ = count;
}

std::int64_t Progress::completedUnitCount() const {
    std::lock_guard guard(lock_);
    std::int64_t count = completed_;
    for (const auto& [child, pending] : children_) {
        if (child->isFinished()) count += pending;
    }
    return count;
}

void Progress::setCompletedUnitCount(std::int64_t count) {
    std::lock_guard guard(lock_);
    completed_ = count;
}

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

std::optional<double> Progress::throughput() const {
    std::lock_guard guard(lock_);
    return throughput_;
}

void Progress::setThroughput(double bytesPerSecond) {
    std::lock_guard guard(lock_);
    throughput_ = bytesPerSecond;
}

}  // namespace tarvenic::hub
