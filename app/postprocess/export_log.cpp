#include "app/postprocess/export_log.hpp"

namespace quorvane::postprocess {

const diagnostics::AppLog& exportLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::exportAudio);
    return value;
}

}  // namespace quorvane::postprocess
