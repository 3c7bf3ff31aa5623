// The one log of the transcription components (category "transcription"), made on
// first use; any thread may log through it.
#pragma once

#include "app/diagnostics/app_log.hpp"

namespace quorvane::transcription {

const diagnostics::AppLog& log();

}  // namespace quorvane::transcription
