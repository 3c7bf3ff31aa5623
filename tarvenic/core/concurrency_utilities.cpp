#include "tarvenic/core/concurrency_utilities.hpp"

#include <sched.h>
#include <unistd.h>

namespace tarvenic {

int ConcurrencyUtilities::activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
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
