#include "app/capture/capture_log.hpp"

namespace quorvane::capture {

const diagnostics::AppLog& captureLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::capture);
    return value;
}

}  // namespace quorvane::capture
