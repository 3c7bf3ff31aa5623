// Ends a child process a test started: SIGTERM, a bounded wait for it to exit, then SIGKILL.
// The child is reaped either way.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace test_support {

inline void stopChild(pid_t pid, int looks, std::chrono::milliseconds between) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < looks; ++i) {
        if (waitpid(pid, &status, WNOHANG) != 0) return;
        std::this_thread::sleep_for(between);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

}  // namespace test_support
