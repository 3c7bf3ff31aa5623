#pragma once

#include <sqlite3.h>

#include <atomic>
#include <functional>

#include "app/library/tests/waits_on_a_lock.hpp"

namespace quorvane::library::testing_support {

// Holds the check of every page on the next connection opened in this process,
// at a step of it with its read lock taken, as a library of gigabytes keeps it
// going: until released, or until SQLite is asked to interrupt that connection
// (it then goes on, and SQLite stops it at its next step).
class HeldCheck : public HoldPoint {
public:
    HeldCheck();
    ~HeldCheck();
    HeldCheck(const HeldCheck&) = delete;
    HeldCheck& operator=(const HeldCheck&) = delete;

    bool interrupted() const { return interrupted_; }

    // Runs call on this thread. Should it wait on a lock while the check is held
    // and not asked to stop (it waits for the check's end), a watching thread
    // lets the check go on, so that call returns either way. True when it
    // returned without waiting so.
    bool returnsWhileHeld(const std::function<void()>& call);

    // Called by the interrupt of every connection of this process.
    static void interrupting(sqlite3* db);

private:
    static int install(sqlite3* db, const char**, const sqlite3_api_routines*);
    static int step(void* self);

    static inline std::atomic<HeldCheck*> current{nullptr};
    bool installed_ = false;
    std::atomic<sqlite3*> db_{nullptr};
    std::atomic<bool> interrupted_{false};
};

}  // namespace quorvane::library::testing_support
