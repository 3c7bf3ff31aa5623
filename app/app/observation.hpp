#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane::app {

// Observable state of the application's main-thread models. A read made
// inside withObservationTracking() is remembered; the first later change of
// any value read calls that tracking's onChange once. Setting an equal value
// stores it silently and notifies nobody. Main thread only.
class ObservationRegistrar {
public:
    // Called by an observable value on every read and on every real change.
    void access() const;
    void didChange();

private:
    mutable std::vector<std::shared_ptr<struct ObservationTracker>> trackers_;
};

// Runs `apply` (on this thread, now) and calls `onChange` once, on the first
// change of anything `apply` read through an ObservationRegistrar.
void withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange);

// A stored value with its registrar.
template <typename T>
class Observed {
public:
    explicit Observed(T value = T{}) : value_(std::move(value)) {}

    const T& get() const {
        registrar_.access();
        return value_;
    }
    void set(T value) {
        if (value == value_) return;
        value_ = std::move(value);
        registrar_.didChange();
    }

private:
    T value_;
    ObservationRegistrar registrar_;
};

}  // namespace quorvane::app
