#include "app/app/observation.hpp"

namespace quorvane::app {

struct ObservationTracker {
    std::function<void()> onChange;
    bool fired = false;
};

namespace {

// The tracking whose reads are being collected now.
thread_local std::shared_ptr<ObservationTracker> current;

}  // namespace

void ObservationRegistrar::access() const {
    if (current) trackers_.push_back(current);
}

void ObservationRegistrar::didChange() {
    auto trackers = std::move(trackers_);
    trackers_.clear();
    for (const auto& tracker : trackers) {
        if (tracker->fired) continue;
        tracker->fired = true;
        auto onChange = std::move(tracker->onChange);
        onChange();
    }
}

void withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange) {
    auto tracker = std::make_shared<ObservationTracker>(ObservationTracker{std::move(onChange)});
    auto outer = std::exchange(current, tracker);
    apply();
    current = std::move(outer);
}

}  // namespace quorvane::app
