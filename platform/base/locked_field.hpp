#pragma once
// Accessors of one field among several that an object guards with one lock.
#include <mutex>
#include <utility>

namespace platform {

template <class T>
T lockedCopy(std::mutex& lock, const T& field) {
    std::lock_guard guard(lock);
    return field;
}

template <class T, class V>
void lockedStore(std::mutex& lock, T& field, V&& value) {
    std::lock_guard guard(lock);
    field = std::forward<V>(value);
}

}  // namespace platform
