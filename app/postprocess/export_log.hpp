#pragma once

#include "app/diagnostics/app_log.hpp"

namespace quorvane::postprocess {

// The application log in the category "export", shared by the exporter's parts.
const diagnostics::AppLog& exportLog();

}  // namespace quorvane::postprocess
