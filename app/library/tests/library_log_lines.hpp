#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/diagnostics/system_log.hpp"

namespace quorvane::library::testing_support {

using diagnostics::LogLevel;
using LogLine = std::pair<LogLevel, std::string>;

// The "library" lines logged since this value was made (or last cleared). A
// recording system log is installed before any log of the process is made.
class LibraryLogLines {
public:
    LibraryLogLines();
    std::vector<LogLine> lines() const;
    void clear();

private:
    std::size_t start_;
};

}  // namespace quorvane::library::testing_support
