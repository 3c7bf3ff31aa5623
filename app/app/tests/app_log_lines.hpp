#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostics/system_log.hpp"

namespace quorvane::app::testing_support {

// The application log's entries of one category written while this object
// lives, as "notice: <message>" or "error: <message>". The test program sends
// the application log to a recording log before main (each source file keeps
// its log from first use). Thread-safe.
class AppLogLines {
public:
    explicit AppLogLines(std::string_view category);
    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;

private:
    std::string category_;
    std::size_t start_;
};

std::string joined(const std::vector<std::string>& lines);

}  // namespace quorvane::app::testing_support
