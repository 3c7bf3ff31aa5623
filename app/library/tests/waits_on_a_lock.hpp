#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

namespace quorvane::library::testing_support {

// A thread of this process parked on a lock of its own (a futex), as a thread
// waiting for another does, not sleeping out a timeout.
inline bool waitsOnALock(pid_t thread) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return (syscall >> number) && number == SYS_futex;
}

}  // namespace quorvane::library::testing_support
