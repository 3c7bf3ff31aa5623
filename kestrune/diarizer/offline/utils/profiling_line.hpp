// The diarizer stages' once-per-run timing summary on standard error: "[Profiling] <message>".
#pragma once

#include <string_view>

#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {

// A failed write is logged at warning level through `logger`; it never ends the run.
void writeProfilingLine(std::string_view message, const AppLogger& logger);

}  // namespace kestrune::diarizer
