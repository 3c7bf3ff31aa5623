#pragma once

#include <string>
#include <vector>

namespace quorvane::postprocess::fixtures {

// Messages the application log received since the last call (installed before any test runs).
std::vector<std::string> takeLogMessages();

}  // namespace quorvane::postprocess::fixtures
