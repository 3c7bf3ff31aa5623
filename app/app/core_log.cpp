#include "app/app/core_log.hpp"

namespace quorvane::app {

const diagnostics::AppLog& appLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::app);
    return value;
}

const diagnostics::AppLog& updatesLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::updates);
    return value;
}

}  // namespace quorvane::app
