#include "tarvenic/core/concurrency_utilities.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tarvenic {

int ConcurrencyUtilities::activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

void ConcurrencyUtilities::concurrentForEach(std::size_t count, std::size_t maxThreads,
                                             const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto drain = [&]() noexcept {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    const std::size_t threads = std::min(count, std::max<std::size_t>(maxThreads, 1));
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(drain);
    drain();
}

void EarlyStopActor::set(bool value, const std::string& uuid) {
    std::lock_guard guard(lock_);
    shouldStop_[uuid] = value;
}

bool EarlyStopActor::get(const std::string& uuid) const {
    std::lock_guard guard(lock_);
    const auto found = shouldStop_.find(uuid);
    return found != shouldStop_.end() && found->second;
}

std::optional<bool> EarlyStopActor::remove(const std::string& uuid) {
    std::lock_guard guard(lock_);
    const auto found = shouldStop_.find(uuid);
    if (found == shouldStop_.end()) return std::nullopt;
    const bool value = found->second;
    shouldStop_.erase(found);
    return value;
}

}  // namespace tarvenic
