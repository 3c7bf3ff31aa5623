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

DatabaseQueue::WriteTurn::WriteTurn(Shared& shared) : shared_(shared) {
    std::unique_lock lock(shared_.gate);
    ++shared_.writers;
    if (shared_.longRead) sqlite3_interrupt(shared_.longRead);
    shared_.gateChanged.wait(lock, [this] { return !shared_.longRead; });
}

DatabaseQueue::WriteTurn::~WriteTurn() {
    std::lock_guard lock(shared_.gate);
    if (--shared_.writers == 0) shared_.gateChanged.notify_all();
}

bool DatabaseQueue::runYieldingToWrites(const std::function<void(Database&)>& body,
                                        const std::stop_token& stop) const {
    enter();
    auto& shared = *shared_;
    Database own(shared.path);
    const std::stop_callback interruptAtStop(stop, [&shared] {
        std::lock_guard lock(shared.gate);
        if (shared.longRead) sqlite3_interrupt(shared.longRead);
        shared.gateChanged.notify_all();
    });
    for (;;) {
        std::optional<SqlStatement> holding;
        {
            std::unique_lock lock(shared.gate);
            shared.gateChanged.wait(lock, [&] { return shared.writers == 0 || stop.stop_requested(); });
            if (stop.stop_requested()) return false;
            // A statement left open holds the read transaction and keeps an interruption
            // that comes before body's first step: SQLite clears it when none is running.
            holding.emplace(own.prepare("SELECT count(*) FROM sqlite_master"));
            holding->step();
            shared.longRead = own.handle();
        }
        struct Yield {
            Shared& shared;
            std::optional<SqlStatement>& holding;
            ~Yield() {
                holding.reset();
                std::lock_guard lock(shared.gate);
                shared.longRead = nullptr;
                shared.gateChanged.notify_all();
            }
        };
        try {
            const Yield yield{shared, holding};
            body(own);
            return true;
        } catch (const DatabaseError& error) {
            if (error.primaryResultCode() != SQLITE_INTERRUPT) throw;
        }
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
