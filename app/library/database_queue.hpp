#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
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
    // page) that must neither make the queue's writes fail nor hold them up:
    // the queue's reads go on meanwhile, and a write, from any thread,
    // interrupts it and runs at once; body then starts again once no write
    // waits. Body lets SQLite's interruption (a DatabaseError) pass through.
    // Once stop is requested, body is interrupted too and nothing returned.
    template <class F>
    auto readYieldingToWrites(F&& body, const std::stop_token& stop = {}) const
        -> std::optional<std::invoke_result_t<F, Database&>> {
        std::optional<std::invoke_result_t<F, Database&>> result;
        const bool finished = runYieldingToWrites([&](Database& db) { result.emplace(body(db)); }, stop);
        if (!finished) result.reset();
        return result;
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
        // Between the transactions that may write and the long read they interrupt.
        std::mutex gate;
        std::condition_variable gateChanged;
        int writers = 0;              // running or waiting for the long read to yield
        sqlite3* longRead = nullptr;  // the long read's connection while it reads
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
    bool runYieldingToWrites(const std::function<void(Database&)>& body, const std::stop_token& stop) const;

    // A transaction that may write: counted, after the long read has yielded.
    class WriteTurn {
    public:
        explicit WriteTurn(Shared& shared);
        ~WriteTurn();
        WriteTurn(const WriteTurn&) = delete;
        WriteTurn& operator=(const WriteTurn&) = delete;

    private:
        Shared& shared_;
    };

    template <class F>
    auto run(Kind kind, F&& body) const -> std::invoke_result_t<F, Database&> {
        enter();
        std::optional<WriteTurn> writing;
        if (kind != Kind::read) writing.emplace(*shared_);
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
