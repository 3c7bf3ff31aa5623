#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace quorvane::library {

using Blob = std::vector<std::uint8_t>;

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// The current result row of a stepped statement, decoded by column name.
// Valid until the statement steps again.
//     std::string title = row.get<std::string>("title");
//     std::optional<double> duration = row.get<std::optional<double>>("durationSec");
// Supported types: std::string, std::int64_t, int, double, bool, Blob and
// std::optional of each (NULL reads as nullopt; NULL as a non-optional throws).
// Column numbers by name, looked up without copying the name: a row is read
// many times per statement.
struct ColumnNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using ColumnNumbers = std::unordered_map<std::string, int, ColumnNameHash, std::equal_to<>>;

class SqlRow {
public:
    SqlRow(sqlite3_stmt* statement, const ColumnNumbers& columns)
        : statement_(statement), columns_(columns) {}

    int columnIndex(std::string_view name) const;  // throws DatabaseError for an unknown name
    bool isNull(std::string_view name) const;

    template <class T>
    T get(std::string_view name) const {
        const int index = columnIndex(name);
        if constexpr (IsOptional<T>::value) {
            if (isNullAt(index)) return std::nullopt;
            return decode<typename T::value_type>(index, name);
        } else {
            return decode<T>(index, name);
        }
    }

private:
    bool isNullAt(int index) const;
    void requireValue(int index, std::string_view name) const;
    std::int64_t integerAt(int index) const;
    double realAt(int index) const;
    std::string textAt(int index) const;
    Blob blobAt(int index) const;

    template <class T>
    T decode(int index, std::string_view name) const {
        requireValue(index, name);
        if constexpr (std::is_same_v<T, std::string>) return textAt(index);
        else if constexpr (std::is_same_v<T, Blob>) return blobAt(index);
        else if constexpr (std::is_same_v<T, bool>) return integerAt(index) != 0;
        else if constexpr (std::is_integral_v<T>) return static_cast<T>(integerAt(index));
        else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(realAt(index));
        else static_assert(sizeof(T) == 0, "unsupported column type");
    }

    sqlite3_stmt* statement_;
    const ColumnNumbers& columns_;
};

}  // namespace quorvane::library
