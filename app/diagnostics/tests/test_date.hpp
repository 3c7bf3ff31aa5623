#pragma once

#include "platform/base/date.hpp"

namespace quorvane::diagnostics {

// A fixed instant for the tests' clocks, written the way logs and reports show it.
inline platform::Date at(const char* iso) { return *platform::parseIso8601(iso); }

}  // namespace quorvane::diagnostics
