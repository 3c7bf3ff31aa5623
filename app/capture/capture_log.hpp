#pragma once

#include "app/diagnostics/app_log.hpp"

namespace quorvane::capture {

// The application log in the category "capture", shared by the recorder's parts.
const diagnostics::AppLog& captureLog();

}  // namespace quorvane::capture
