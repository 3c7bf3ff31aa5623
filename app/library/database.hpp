#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "app/library/sql_statement.hpp"

struct sqlite3;

namespace quorvane::library {

// One open SQLite connection. Code reaches it only inside a transaction of a
// DatabaseQueue, which owns it and hands it out by reference.
class Database {
public:
    // Opens (creating when missing) the file at path with foreign keys enforced.
    // A new file is created 0600: the index holds the text of every transcript.
    // Throws platform::FileError when something other than a regular file (a
    // named pipe, a device, a folder) stands at path, DatabaseError otherwise.
    explicit Database(const std::filesystem::path& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    SqlStatement prepare(std::string_view sql) { return SqlStatement(connection_, sql); }

    // One statement with positional arguments; returns the number of changed rows.
    template <class... Args>
    int execute(std::string_view sql, const Args&... args) {
        return prepare(sql).execute(args...);
    }

    // Several statements without arguments (schema scripts); never outside text.
    void executeScript(const char* sql);

    // Calls onRow for each row of a query with positional arguments.
    template <class... Args>
    void forEachRow(std::string_view sql, const std::function<void(const SqlRow&)>& onRow, const Args&... args) {
        auto statement = prepare(sql);
        statement.bindAll(args...);
        while (statement.step()) onRow(statement.row());
    }

    bool tableExists(std::string_view name);
    std::int64_t lastInsertedRowID() const;
    sqlite3* handle() const { return connection_; }

private:
    sqlite3* connection_ = nullptr;
};

}  // namespace quorvane::library
