#include "app/diagnostics/stream_log.hpp"

#include <string>

namespace quorvane::diagnostics {

void StreamLog::write(LogLevel level, std::string_view subsystem, std::string_view category,
                      std::string_view message) {
    std::string line;
    line.reserve(subsystem.size() + category.size() + message.size() + 16);
    line.append(subsystem).append("[").append(category).append("] ");
    line.append(level == LogLevel::error ? "error" : "notice").append(": ").append(message).append("\n");
    // One fwrite per entry: the stream's lock keeps lines of different threads whole.
    std::fwrite(line.data(), 1, line.size(), stream_);
    std::fflush(stream_);
}

}  // namespace quorvane::diagnostics
