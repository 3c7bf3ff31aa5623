#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quorvane::capture {

// Waits for something the sound server does (not for time to pass); gives up after
// the limit so a broken server fails the test instead of hanging it.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace quorvane::capture
