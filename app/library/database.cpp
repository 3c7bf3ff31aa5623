#include "app/library/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/library/database_error.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::library {

namespace {

void createPrivateFileIfMissing(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        throw platform::FileError("create", path, std::error_code(errno, std::generic_category()));
    }
}

}  // namespace

Database::Database(const std::filesystem::path& path) {
    createPrivateFileIfMissing(path);
    // SQLite opens a device as an empty database and fails only at its first write, and fails
    // on a named pipe or a folder, each time naming no file: only a regular file is a library.
    platform::openRegularFile(path);
    const int rc = sqlite3_open_v2(path.c_str(), &connection_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        const DatabaseError error(rc, connection_ ? sqlite3_errmsg(connection_) : sqlite3_errstr(rc), path);
        sqlite3_close_v2(connection_);
        connection_ = nullptr;
        throw error;
    }
    try {
        sqlite3_busy_timeout(connection_, 5000);
        executeScript("PRAGMA foreign_keys = ON");
        // Reading the schema makes a file that is not a database fail here, at opening.
        executeScript("SELECT count(*) FROM sqlite_master");
    } catch (...) {
        sqlite3_close_v2(connection_);
        connection_ = nullptr;
        throw;
    }
}

Database::~Database() { sqlite3_close_v2(connection_); }

void Database::executeScript(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(connection_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DatabaseError(connection_, sqlite3_extended_errcode(connection_), text);
    }
}

bool Database::tableExists(std::string_view name) {
    auto statement = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    statement.bindAll(name);
    return statement.step();
}

std::int64_t Database::lastInsertedRowID() const { return sqlite3_last_insert_rowid(connection_); }

}  // namespace quorvane::library
