#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/diagnostics/tests/recording_system_log.hpp"

namespace quorvane::transcription::testing_support {

// The process's recording system log, installed before main so that every
// source file's log (made on first use) writes into it.
std::shared_ptr<diagnostics::RecordingSystemLog> recordedLog();

// Every "transcription" message logged so far, in order.
std::vector<std::string> transcriptionLines();

}  // namespace quorvane::transcription::testing_support
