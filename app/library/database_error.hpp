#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace quorvane::library {

// An error of the SQLite layer: the result code, SQLite's own message and the
// database file it came from. what() reads "SQLite error <code> in <file>: <message>",
// or "SQLite error <code>: <message>" when no file is concerned (an in-memory
// database, a call that touched none).
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int resultCode, const std::string& message, const std::filesystem::path& file = {});
    // The file is the one the connection has open; null names none.
    DatabaseError(sqlite3* connection, int resultCode, const std::string& message);
    // The connection's last error, with its extended result code.
    static DatabaseError lastOf(sqlite3* connection);

    int resultCode() const { return resultCode_; }          // extended result code
    int primaryResultCode() const { return resultCode_ & 0xff; }
    const std::string& message() const { return message_; }
    const std::filesystem::path& file() const { return file_; }

private:
    int resultCode_;
    std::string message_;
    std::filesystem::path file_;
};

}  // namespace quorvane::library
