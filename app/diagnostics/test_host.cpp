#include "app/diagnostics/test_host.hpp"

#include <cstdlib>

namespace quorvane::diagnostics {

bool isTestHost() { return std::getenv("XCTestConfigurationFilePath") != nullptr; }

}  // namespace quorvane::diagnostics
