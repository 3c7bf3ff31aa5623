// Loads run at the lowest priority in the tests that replace a folder while it loads.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace kestrune::testing {

// Runs `load` on a thread at the lowest priority, so that on a busy machine the change that its
// first read starts is not kept waiting until the load has ended.
inline void runAtLowestPriority(const std::function<void()>& load) {
    std::thread([&] {
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        load();
    }).join();
}

}  // namespace kestrune::testing
