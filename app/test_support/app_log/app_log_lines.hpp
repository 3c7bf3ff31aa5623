#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/diagnostics/system_log.hpp"

namespace test_support {

// The application log's entries of one category (or of all) written since this
// object was made or last cleared, read from the test program's recorded log.
// Thread-safe to read while other threads log.
class AppLogLines {
public:
    using Entry = std::pair<quorvane::diagnostics::LogLevel, std::string>;

    // Every category.
    AppLogLines();
    explicit AppLogLines(std::string category);

    // As "debug: <message>", "notice: <message>" or "error: <message>".
    std::vector<std::string> lines() const;
    std::vector<Entry> entries() const;
    std::vector<std::string> messages() const;
    bool contains(const std::string& line) const;
    // How many lines begin with `prefix`.
    std::size_t countStartingWith(const std::string& prefix) const;

    // Starts again from now.
    void clear();
    // The messages since the last take (or clear), then starts again after them.
    std::vector<std::string> takeMessages();

private:
    std::optional<std::string> category_;
    std::size_t start_;
};

// One line after another, each ended by a newline: for failure messages.
std::string joined(const std::vector<std::string>& lines);

}  // namespace test_support
