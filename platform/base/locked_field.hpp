#pragma once
// Accessors of one field among several that an object guards with one lock (any
// mutex type: a plain, recursive or shared mutex, taken exclusively).
#include <mutex>
#include <utility>

namespace platform {

template <class Mutex, class T>
T lockedCopy(Mutex& lock, const T& field) {
    std::lock_guard guard(lock);
    return field;
}

template <class Mutex, class T, class V>
void lockedStore(Mutex& lock, T& field, V&& value) {
    std::lock_guard guard(lock);
    field = std::forward<V>(value);
}

}  // namespace platform
