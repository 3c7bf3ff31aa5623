#pragma once

#include <memory>

#include "app/diagnostics/system_log.hpp"

namespace quorvane::diagnostics {

// The process-wide log: the journal, falling back to standard error.
std::shared_ptr<SystemLog> standardSystemLog();
// Replaces the process-wide log for logs created afterwards (tests record entries).
void setStandardSystemLog(std::shared_ptr<SystemLog> log);

}  // namespace quorvane::diagnostics
