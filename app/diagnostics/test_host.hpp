#pragma once

namespace quorvane::diagnostics {

// True when the process runs as a test host: the environment holds the variable
// "XCTestConfigurationFilePath", whatever its value (empty included). A test
// host keeps no file log and touches none of the user's state.
bool isTestHost();

}  // namespace quorvane::diagnostics
