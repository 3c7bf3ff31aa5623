#include "app/library/tests/held_check.hpp"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string_view>
#include <thread>
#include <utility>

// Every interrupt of this process passes here on its way to SQLite's, so that a
// held check can see it asked for. SQLite is told first: a check let go before
// its interruption lands could finish a small file unseen by it.
extern "C" void sqlite3_interrupt(sqlite3* db) {
    static const auto sqliteInterrupt = reinterpret_cast<void (*)(sqlite3*)>(::dlsym(RTLD_NEXT, "sqlite3_interrupt"));
    sqliteInterrupt(db);
    quorvane::library::testing_support::HeldCheck::interrupting(db);
}

namespace quorvane::library::testing_support {

HeldCheck::HeldCheck() {
    current = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
}

HeldCheck::~HeldCheck() {
    release();
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install));
    current = nullptr;
}

void HeldCheck::interrupting(sqlite3* db) {
    HeldCheck* held = current;
    if (!held || held->db_ != db) return;
    held->interrupted_ = true;
    held->release();
}

int HeldCheck::install(sqlite3* db, const char**, const sqlite3_api_routines*) {
    HeldCheck* held = current;
    if (held && !std::exchange(held->installed_, true)) {
        held->db_ = db;
        sqlite3_progress_handler(db, 1, &step, held);
    }
    return SQLITE_OK;
}

int HeldCheck::step(void* self) {
    auto& held = *static_cast<HeldCheck*>(self);
    sqlite3* db = held.db_;
    if (sqlite3_txn_state(db, nullptr) == SQLITE_TXN_NONE) return 0;
    for (sqlite3_stmt* statement = sqlite3_next_stmt(db, nullptr); statement;
         statement = sqlite3_next_stmt(db, statement)) {
        const char* sql = sqlite3_sql(statement);
        if (sql && sqlite3_stmt_busy(statement) && std::string_view(sql).starts_with("PRAGMA quick_check")) {
            held.holdHere();
            return 0;
        }
    }
    return 0;
}

bool HeldCheck::returnsWhileHeld(const std::function<void()>& call) {
    const auto caller = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> returned{false};
    std::atomic<bool> waited{false};
    std::thread watching([&] {
        while (!returned) {
            if (waitsOnALock(caller) && !interrupted_) {
                waited = true;
                release();
                return;
            }
            std::this_thread::yield();
        }
    });
    call();
    returned = true;
    watching.join();
    return !waited;
}

}  // namespace quorvane::library::testing_support
