#pragma once

#include <cstdio>
#include <string_view>

#include "app/diagnostics/system_log.hpp"

namespace quorvane::diagnostics {

// One line per entry on a stream: "<subsystem>[<category>] <level>: <message>".
class StreamLog : public SystemLog {
public:
    explicit StreamLog(std::FILE* stream) : stream_(stream) {}
    // Debug entries would drown a terminal's lines.
    bool isEnabled(LogLevel level) const override { return level != LogLevel::debug; }
    void write(LogLevel level, std::string_view subsystem, std::string_view category,
               std::string_view message) override;

private:
    std::FILE* stream_;
};

}  // namespace quorvane::diagnostics
