#pragma once

#include "app/diagnostics/app_log.hpp"

namespace quorvane::postprocess {

// The application log in the category "export", shared by the exporter's parts.
const diagnostics::AppLog& exportLog();

// From now on FFmpeg's own messages go into the application log (category
// "ffmpeg"): warnings and errors at notice level, the rest at debug level,
// never to standard error. A warning FFmpeg repeats goes at debug level, and a
// flood of them keeps only a few lines a minute (RepeatLimiter). The
// application state sets this up when it is made.
void routeFfmpegLogToAppLog();

}  // namespace quorvane::postprocess
