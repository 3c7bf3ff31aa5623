#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "app/library/sql_row.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane::library {

// A prepared statement with positional parameters (?), bound from 1.
//     auto statement = db.prepare("INSERT INTO t(a, b) VALUES (?, ?)");
//     for (auto& item : items) statement.execute(item.a, item.b);
// Bindable: integers, bool, double/float, texts, Blob, nullptr/nullopt and
// std::optional of these (nullopt binds NULL). Texts and blobs are copied.
class SqlStatement {
public:
    SqlStatement(sqlite3* connection, std::string_view sql);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Resets the statement and binds the arguments to parameters 1, 2, ...
    template <class... Args>
    SqlStatement& bindAll(const Args&... args) {
        reset();
        int index = 1;
        (bind(index++, args), ...);
        requireParameterCount(index - 1);
        return *this;
    }

    // Runs a statement that returns no rows we need; returns the number of
    // rows it changed (sqlite3_changes).
    template <class... Args>
    int execute(const Args&... args) {
        bindAll(args...);
        while (step()) {
        }
        return changes();
    }

    bool step();  // true when a row is ready in row()
    void reset();  // back to the start; bindings stay until the next bindAll
    SqlRow row() const { return SqlRow(statement_, columns_); }

    template <class T>
    void bind(int index, const T& value) {
        if constexpr (IsOptional<T>::value) {
            if (value) bind(index, *value);
            else bindNull(index);
        } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
            bindNull(index);
        } else if constexpr (std::is_same_v<T, bool>) {
            bindInteger(index, value ? 1 : 0);
        } else if constexpr (std::is_integral_v<T>) {
            bindInteger(index, static_cast<std::int64_t>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            bindReal(index, static_cast<double>(value));
        } else if constexpr (std::is_same_v<T, Blob>) {
            bindBlob(index, value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            bindText(index, std::string_view(value));
        } else {
            static_assert(sizeof(T) == 0, "unsupported parameter type");
        }
    }

private:
    void bindNull(int index);
    void bindInteger(int index, std::int64_t value);
    void bindReal(int index, double value);
    void bindText(int index, std::string_view value);
    void bindBlob(int index, const Blob& value);
    void check(int resultCode) const;
    void requireParameterCount(int bound) const;  // every ? gets a value
    int changes() const;

    sqlite3* connection_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    ColumnNumbers columns_;
};

}  // namespace quorvane::library
