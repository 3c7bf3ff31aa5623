#pragma once

#include <QPointer>

#include <functional>
#include <vector>

#include "app/app/updater.hpp"

namespace testing_support {

// The owner's busy state in the updater tests: a recording flag and a job
// count whose real changes wake the watched updaters, as the application
// state's signals do in the program.
class BusyOwner {
public:
    void setRecording(bool value) { change(recording_, value); }
    void setJobs(int value) { change(jobs_, value); }
    bool isBusy() const { return recording_ || jobs_ > 0; }
    std::function<bool()> busyTest() const {
        return [this] { return isBusy(); };
    }
    void watch(quorvane::app::Updater& updater) { updaters_.emplace_back(&updater); }

private:
    template <typename T>
    void change(T& stored, T value) {
        if (stored == value) return;
        stored = value;
        for (const auto& updater : updaters_) {
            if (updater) updater->busyMayHaveChanged();
        }
    }

    bool recording_ = false;
    int jobs_ = 0;
    std::vector<QPointer<quorvane::app::Updater>> updaters_;
};

}  // namespace testing_support
