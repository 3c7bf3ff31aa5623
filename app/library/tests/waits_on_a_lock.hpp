#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>

namespace quorvane::library::testing_support {

// A thread of this process parked on a lock of its own (a futex), as a thread
// waiting for another does, not sleeping out a timeout.
inline bool waitsOnALock(pid_t thread) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return (syscall >> number) && number == SYS_futex;
}

// A place where a test holds another thread until it lets it go.
class HoldPoint {
public:
    // On the held thread: says it is held, then waits to be released. With `once`,
    // only the first thread to come is held.
    void holdHere(bool once = false) {
        std::unique_lock lock(mutex_);
        if (once && held_) return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

}  // namespace quorvane::library::testing_support
