#pragma once

#include <functional>

#include "app/app/update_item.hpp"

namespace quorvane::app {

// What the update controller asks and tells its owner, on the main thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // May the relaunch that installs `item` wait? When the answer is true the
    // delegate keeps `installAndRelaunch` and calls it later (or never).
    virtual bool shouldPostponeRelaunch(const UpdateItem& item, std::function<void()> installAndRelaunch) = 0;
    // A check, download or verification ended with this error.
    virtual void didAbortWithError(const UpdateError& error) = 0;
    virtual bool supportsGentleScheduledUpdateReminders() = 0;
    // Whether the controller itself announces an update a scheduled check found.
    virtual bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) = 0;
    // The controller is about to announce `item` itself (true) or leaves it to the owner (false).
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item) = 0;
    virtual void didReceiveAttention(const UpdateItem& item) = 0;
    virtual void willFinishUpdateSession() = 0;
};

}  // namespace quorvane::app
