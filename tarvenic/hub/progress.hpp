// A tree of progress counters: a child counts for `pendingUnitCount` units of its parent.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tarvenic::hub {

class Progress {
public:
    explicit Progress(std::int64_t totalUnitCount) : total_(totalUnitCount) {}

    std::int64_t totalUnitCount() const;
    void setTotalUnitCount(std::int64_t count);
    // Own units plus the pending units of every finished child.
    std::int64_t completedUnitCount() const;
    void setCompletedUnitCount(std::int64_t count);
    // Completed units, with unfinished children counted by their own fraction; 0 for no total.
    double fractionCompleted() const;
    bool isFinished() const;

    void addChild(std::shared_ptr<Progress> child, std::int64_t pendingUnitCount);

    // The latest transfer speed in bytes per second.
    std::optional<double> throughput() const;
    void setThroughput(double bytesPerSecond);

private:
    mutable std::mutex lock_;
    std::int64_t total_;
    std::int64_t completed_ = 0;
    std::optional<double> throughput_;
    std::vector<std::pair<std::shared_ptr<Progress>, std::int64_t>> children_;
};

}  // namespace tarvenic::hub
