// The library's one error path: an internal failure (a built-in grammar that cannot
// be read, an exception inside a C call) is written as one line on stderr and the
// call goes on with its fallback answer; nothing ends the host process. Any thread
// may report at any time; each report is one write.
#pragma once

#include <string_view>

namespace verbalith {

// Writes "verbalith: <what> failed: <detail>" and a line break.
void report_failure(std::string_view what, std::string_view detail) noexcept;

}  // namespace verbalith
