#include "app/library/sql_statement.hpp"

#include <sqlite3.h>

#include <utility>

#include "app/library/database_error.hpp"

namespace quorvane::library {

SqlStatement::SqlStatement(sqlite3* connection, std::string_view sql) : connection_(connection) {
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement_, &tail);
    if (rc != SQLITE_OK) {
        throw DatabaseError::lastOf(connection);
    }
    if (statement_ == nullptr) {
        throw DatabaseError(connection, SQLITE_MISUSE, "empty statement");
    }
    const int count = sqlite3_column_count(statement_);
    for (int i = 0; i < count; ++i) {
        columns_.emplace(sqlite3_column_name(statement_, i), i);
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : connection_(other.connection_),
      statement_(std::exchange(other.statement_, nullptr)),
      columns_(std::move(other.columns_)) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        connection_ = other.connection_;
        statement_ = std::exchange(other.statement_, nullptr);
        columns_ = std::move(other.columns_);
    }
    return *this;
}

bool SqlStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError::lastOf(connection_);
}

void SqlStatement::reset() {
    // The error of a failed step was already thrown by step(); reset repeats it.
    sqlite3_reset(statement_);
}

void SqlStatement::bindNull(int index) { check(sqlite3_bind_null(statement_, index)); }

void SqlStatement::bindInteger(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, index, value));
}

void SqlStatement::bindReal(int index, double value) { check(sqlite3_bind_double(statement_, index, value)); }

void SqlStatement::bindText(int index, std::string_view value) {
    check(sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqlStatement::bindBlob(int index, const Blob& value) {
    // A zero-length blob must still bind as a blob, not NULL.
    static const std::uint8_t empty = 0;
    check(sqlite3_bind_blob64(statement_, index, value.empty() ? &empty : value.data(), value.size(),
                              SQLITE_TRANSIENT));
}

void SqlStatement::check(int resultCode) const {
    if (resultCode != SQLITE_OK) {
        throw DatabaseError(connection_, resultCode, sqlite3_errstr(resultCode));
    }
}

void SqlStatement::requireParameterCount(int bound) const {
    const int expected = sqlite3_bind_parameter_count(statement_);
    if (bound != expected) {
        throw DatabaseError(connection_, SQLITE_RANGE, "statement takes " + std::to_string(expected) + " argument(s), got " +
                                              std::to_string(bound));
    }
}

int SqlStatement::changes() const { return sqlite3_changes(connection_); }

}  // namespace quorvane::library
