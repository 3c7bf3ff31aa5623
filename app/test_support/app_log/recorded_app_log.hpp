#pragma once

#include <memory>

#include "app/test_support/app_log/recording_system_log.hpp"

namespace test_support {

// The test program's standard system log, installed during static
// initialisation: each source file makes its application log on first use and
// keeps the sinks it found then. The program also keeps no file log in the
// user's folders.
std::shared_ptr<quorvane::diagnostics::RecordingSystemLog> recordedAppLog();

}  // namespace test_support
