#pragma once

#include <memory>
#include <string_view>

#include "app/diagnostics/system_log.hpp"

namespace quorvane::diagnostics {

// The systemd journal (priority 7 for debug, 5 for notice, 3 for error, with
// the fields QUORVANE_SUBSYSTEM and QUORVANE_CATEGORY). Where no journal
// listens (no socket when the log is made, as in containers) or the journal
// refuses an entry, the entry goes to `fallback` instead, when that takes its
// level: the journal library itself drops entries silently when its socket is
// missing.
class JournalLog : public SystemLog {
public:
    static constexpr const char* defaultSocket = "/run/systemd/journal/socket";

    explicit JournalLog(std::shared_ptr<SystemLog> fallback, const char* socket = defaultSocket);
    bool isEnabled(LogLevel) const override { return true; }
    void write(LogLevel level, std::string_view subsystem, std::string_view category,
               std::string_view message) override;

private:
    std::shared_ptr<SystemLog> fallback_;
    bool reachable_;
};

}  // namespace quorvane::diagnostics
