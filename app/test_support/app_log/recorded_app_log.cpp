#include "app/test_support/app_log/recorded_app_log.hpp"

#include <cstdlib>

#include "app/diagnostics/file_log.hpp"
#include "app/diagnostics/standard_system_log.hpp"

namespace test_support {
namespace {

constexpr const char* testHostVariable = "XCTestConfigurationFilePath";

// The file log is chosen once, on first use, and a test host gets none. The
// variable is taken away again at once, so tests see the environment they
// were started with (some of them switch it on and off themselves).
void keepNoFileLog() {
    const bool started = std::getenv(testHostVariable) != nullptr;
    if (!started) ::setenv(testHostVariable, "", 1);
    quorvane::diagnostics::FileLog::shared();
    if (!started) ::unsetenv(testHostVariable);
}

}  // namespace

std::shared_ptr<quorvane::diagnostics::RecordingSystemLog> recordedAppLog() {
    static const auto log = [] {
        keepNoFileLog();
        auto value = std::make_shared<quorvane::diagnostics::RecordingSystemLog>();
        quorvane::diagnostics::setStandardSystemLog(value);
        return value;
    }();
    return log;
}

namespace {
// Every program that reads the log links this file, so this runs before main.
const bool installedBeforeMain = (recordedAppLog(), true);
}  // namespace

}  // namespace test_support
