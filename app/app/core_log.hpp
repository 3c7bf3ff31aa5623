#pragma once

#include "app/diagnostics/app_log.hpp"

namespace quorvane::app {

// The application log in the category "app", shared by the state, its services and the windows.
const diagnostics::AppLog& appLog();

// The application log in the category "updates", shared by the updater and its controller.
const diagnostics::AppLog& updatesLog();

}  // namespace quorvane::app
