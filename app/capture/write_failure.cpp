#include "app/capture/write_failure.hpp"

#include "app/capture/capture_log.hpp"

#include <cerrno>
#include <cstring>

namespace quorvane::capture {

std::string WriteFailure::description() const {
    std::string cause;
    if (status < 0 && status > -4096) {
        cause = std::strerror(-status);
    } else {
        cause = "the sound file library failed with code " + std::to_string(status);
    }
    return cause + " (writing " + file + ")";
}

bool failsEveryNewFile(int32_t status) noexcept { return status == -ENOSPC || status == -EDQUOT || status == -EROFS; }

void WriteFailureLatch::latch(WriteFailure failure) {
    if (failure_) return;
    failure_ = std::move(failure);
    captureLog().error(
        {diagnostics::publicValue(failure_->track), " track stopped: ", diagnostics::publicValue(failure_->description())});
    if (handler_) handler_(*failure_);
}

}  // namespace quorvane::capture
