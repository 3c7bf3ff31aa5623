#include "app/library/database_error.hpp"

#include <sqlite3.h>

namespace quorvane::library {

namespace {

std::string describe(int resultCode, const std::string& message, const std::filesystem::path& file) {
    std::string text = "SQLite error " + std::to_string(resultCode & 0xff);
    if (!file.empty()) text += " in " + file.string();
    return text + ": " + message;
}

std::filesystem::path openFile(sqlite3* connection) {
    if (connection == nullptr) return {};
    // Null or empty for an in-memory or temporary database.
    const char* name = sqlite3_db_filename(connection, "main");
    return name ? std::filesystem::path(name) : std::filesystem::path();
}

}  // namespace

DatabaseError::DatabaseError(int resultCode, const std::string& message, const std::filesystem::path& file)
    : std::runtime_error(describe(resultCode, message, file)),
      resultCode_(resultCode),
      message_(message),
      file_(file) {}

DatabaseError::DatabaseError(sqlite3* connection, int resultCode, const std::string& message)
    : DatabaseError(resultCode, message, openFile(connection)) {}

DatabaseError DatabaseError::lastOf(sqlite3* connection) {
    return DatabaseError(connection, sqlite3_extended_errcode(connection), sqlite3_errmsg(connection));
}

}  // namespace quorvane::library
