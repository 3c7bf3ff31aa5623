#pragma once

#include <filesystem>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "app/library/database.hpp"

namespace quorvane::library {

// The one serialized way to the database: a single connection and one
// transaction at a time. Each call blocks its thread until its transaction has
// run. Copies share the connection. A transaction that throws is rolled back
// and the exception passes through unchanged.
//     auto queue = DatabaseQueue::open(path);
//     int n = queue.read([](Database& db) { ... return n; });
//     queue.write([&](Database& db) { db.execute("DELETE FROM t WHERE id = ?", id); });
// Calling the queue again from inside one of its own transactions would
// deadlock; it throws DatabaseError instead.
class DatabaseQueue {
public:
    static DatabaseQueue open(const std::filesystem::path& path);

    // A deferred transaction in which writing fails (query_only).
    template <class F>
    auto read(F&& body) const -> std::invoke_result_t<F, Database&> {
        return run(Kind::read, std::forward<F>(body));
    }

    // An immediate transaction, committed when body returns.
    template <class F>
    auto write(F&& body) const -> std::invoke_result_t<F, Database&> {
        return run(Kind::write, std::forward<F>(body));
    }

    // The connection outside any transaction, for work that must happen between
    // transactions (pragmas that have no effect inside one, as the migrator needs).
    template <class F>
    auto withoutTransaction(F&& body) const -> std::invoke_result_t<F, Database&> {
        return run(Kind::none, std::forward<F>(body));
    }

    const std::filesystem::path& path() const { return shared_->path; }

    // Runs body on a connection of its own, for a long read (a check of every
    // page) that must not make the queue's writes fail: while it runs, the
    // queue's reads go on and its writes wait for its end, however long,
    // instead of running into the busy timeout at their commit.
    template <class F>
    auto readHoldingWrites(F&& body) const -> std::invoke_result_t<F, Database&> {
        enter();
        std::unique_lock hold(shared_->writes);
        Database own(shared_->path);
        return std::forward<F>(body)(own);
    }

    // Closes the connection once the transaction running has ended, calls
    // whileClosed (which may move the file and its journal files away) and opens
    // the path again, for every copy. When that opening fails, it throws and
    // every later transaction fails with SQLITE_CANTOPEN.
    void reopen(const std::function<void(const std::filesystem::path&)>& whileClosed) const;

private:
    enum class Kind { none, read, write };

    struct Shared {
        explicit Shared(const std::filesystem::path& file) : path(file) { database.emplace(path); }
        std::mutex mutex;
        // Shared by each transaction that may write, taken whole by readHoldingWrites().
        std::shared_mutex writes;
        std::atomic<std::thread::id> owner{};
        const std::filesystem::path path;
        std::optional<Database> database;
    };

    explicit DatabaseQueue(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    void begin(Kind kind) const;
    void commit(Kind kind) const;
    void rollback(Kind kind) const noexcept;
    void enter() const;
    void requireConnection() const;

    template <class F>
    auto run(Kind kind, F&& body) const -> std::invoke_result_t<F, Database&> {
        enter();
        std::shared_lock<std::shared_mutex> writing;
        if (kind != Kind::read) writing = std::shared_lock(shared_->writes);
        std::unique_lock lock(shared_->mutex);
        shared_->owner = std::this_thread::get_id();
        struct OwnerReset {
            Shared& shared;
            ~OwnerReset() { shared.owner = std::thread::id(); }
        } ownerReset{*shared_};
        requireConnection();
        begin(kind);
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, Database&>>) {
                std::forward<F>(body)(*shared_->database);
                commit(kind);
            } else {
                auto result = std::forward<F>(body)(*shared_->database);
                commit(kind);
                return result;
            }
        } catch (...) {
            rollback(kind);
            throw;
        }
    }

    std::shared_ptr<Shared> shared_;
};

}  // namespace quorvane::library
