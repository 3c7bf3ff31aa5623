#pragma once

#include <filesystem>
#include <string_view>

namespace quorvane::diagnostics {

// Our own crash reports, since Linux keeps none for the user: when the process
// dies of a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP,
// SIGSYS) the handler writes `processName` + "-YYYY-MM-DD-HHMMSS.ips" (UTC) into
// the reports folder, 0600, with `description`, the time, the signal and a
// backtrace, and then lets the signal end the process as it would have.
// The crash check finds these files at the next launch.
namespace crashHandler {

// Creates the folder (0700) and installs the handler for the whole process;
// every thread started afterwards gets its own alternate signal stack, so a
// stack overflow on any of them is reported too. Later calls replace the
// folder and texts. False when the folder cannot be made.
bool install(const std::filesystem::path& reportsDirectory, std::string_view processName,
             std::string_view description);

}  // namespace crashHandler
}  // namespace quorvane::diagnostics
