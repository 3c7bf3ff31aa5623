#include "app/library/database_queue.hpp"

#include <sqlite3.h>

#include "app/library/database_error.hpp"

namespace quorvane::library {

DatabaseQueue DatabaseQueue::open(const std::filesystem::path& path) {
    return DatabaseQueue(std::make_shared<Shared>(path));
}

void DatabaseQueue::enter() const {
    // Only this thread can have stored its own id there.
    if (shared_->owner == std::this_thread::get_id()) {
        throw DatabaseError(SQLITE_MISUSE, "database queue is not reentrant", shared_->path);
    }
}

void DatabaseQueue::requireConnection() const {
    if (!shared_->database) {
        throw DatabaseError(SQLITE_CANTOPEN, "couldn't open " + shared_->path.string() + " again");
    }
}

void DatabaseQueue::reopen(const std::function<void(const std::filesystem::path&)>& whileClosed) const {
    enter();
    std::lock_guard lock(shared_->mutex);
    shared_->database.reset();
    try {
        whileClosed(shared_->path);
    } catch (...) {
        shared_->database.emplace(shared_->path);
        throw;
    }
    shared_->database.emplace(shared_->path);
}

void DatabaseQueue::begin(Kind kind) const {
    auto& db = *shared_->database;
    switch (kind) {
    case Kind::none:
        return;
    case Kind::read:
        db.executeScript("BEGIN DEFERRED");
        try {
            db.executeScript("PRAGMA query_only = ON");
        } catch (...) {
            db.executeScript("ROLLBACK");
            throw;
        }
        return;
    case Kind::write:
        db.executeScript("BEGIN IMMEDIATE");
        return;
    }
}

void DatabaseQueue::commit(Kind kind) const {
    auto& db = *shared_->database;
    if (kind == Kind::none) return;
    if (kind == Kind::read) db.executeScript("PRAGMA query_only = OFF");
    db.executeScript("COMMIT");
}

void DatabaseQueue::rollback(Kind kind) const noexcept {
    auto& db = *shared_->database;
    if (kind == Kind::none) return;
    try {
        if (kind == Kind::read) db.executeScript("PRAGMA query_only = OFF");
    } catch (...) {
    }
    // SQLite may already have rolled back on its own (a full disk); then there is
    // no transaction left to end.
    if (!sqlite3_get_autocommit(db.handle())) {
        try {
            db.executeScript("ROLLBACK");
        } catch (...) {
        }
    }
}

}  // namespace quorvane::library
