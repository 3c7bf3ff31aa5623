#include "app/library/sql_row.hpp"

#include <sqlite3.h>

#include "app/library/database_error.hpp"

namespace quorvane::library {

int SqlRow::columnIndex(std::string_view name) const {
    const auto found = columns_.find(name);
    if (found == columns_.end()) {
        throw DatabaseError(sqlite3_db_handle(statement_), SQLITE_RANGE, "no column named " + std::string(name));
    }
    return found->second;
}

bool SqlRow::isNull(std::string_view name) const { return isNullAt(columnIndex(name)); }

bool SqlRow::isNullAt(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }

void SqlRow::requireValue(int index, std::string_view name) const {
    if (isNullAt(index)) {
        throw DatabaseError(sqlite3_db_handle(statement_), SQLITE_MISMATCH, "column " + std::string(name) + " is NULL");
    }
}

std::int64_t SqlRow::integerAt(int index) const { return sqlite3_column_int64(statement_, index); }

double SqlRow::realAt(int index) const { return sqlite3_column_double(statement_, index); }

std::string SqlRow::textAt(int index) const {
    const auto* text = sqlite3_column_text(statement_, index);
    const int size = sqlite3_column_bytes(statement_, index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

Blob SqlRow::blobAt(int index) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
    const int size = sqlite3_column_bytes(statement_, index);
    return data ? Blob(data, data + size) : Blob();
}

}  // namespace quorvane::library
