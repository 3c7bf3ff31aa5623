#include "app/capture/capture_track.hpp"

#include "app/capture/capture_log.hpp"

namespace quorvane::capture {

using diagnostics::publicValue;

CaptureTrack::CaptureTrack(Clock& clock, std::string queueLabel, const char* trackName, const char* restartName)
    : clock_(clock), queue_(std::move(queueLabel), clock), trackName_(trackName), restartName_(restartName) {}

void CaptureTrack::stop() {
    queue_.sync([this] { stopLocked(); });
}

void CaptureTrack::setWriteFailureHandler(std::function<void(const WriteFailure&)> handler) {
    queue_.sync([&] { writeFailure_.setHandler(std::move(handler)); });
}

std::optional<WriteFailure> CaptureTrack::writeFailure() {
    return queue_.sync([this] { return writeFailure_.failure(); });
}

void CaptureTrack::connectIfNeeded(pa_subscription_mask_t facilities) {
    capture::connectIfNeeded(connection_, facilities, [this](pa_subscription_event_type_t type, uint32_t index) {
        queue_.async([this, type, index] { onServerEvent(type, index); });
    });
}

void CaptureTrack::watchForStalls(std::function<uint64_t()> lastHostTime, std::function<int32_t()> writeError) {
    watchdog_ = std::make_unique<StallWatchdog>(
        queue_, std::move(lastHostTime), std::move(writeError), [this] { triggerRestart("stalled"); },
        [this](int32_t status) {
            if (failsEveryNewFile(status)) {
                failWrites(status);
            } else {
                triggerRestart("file writes failing (" + std::to_string(status) + ")");
            }
        });
}

void CaptureTrack::failWrites(int32_t status) {
    const auto file = currentFile();
    if (writeFailure_.failure() || !file) return;
    ++generation_;  // no restart of an earlier trigger runs after this
    if (watchdog_) watchdog_->cancel();  // it may run this call: cancelled, not destroyed
    closeForFailure();
    writeFailure_.latch({trackName_, *file, status});
}

void CaptureTrack::triggerRestart(const std::string& reason) {
    if (writeFailure_.failure()) return;
    ++generation_;
    if (failedAttempts_ < loggedFailures) captureLog().notice({restartName_, ": ", publicValue(reason)});
    restart(1, generation_);
}

void CaptureTrack::restart(int attempt, int generation) {
    if (!running_ || generation != generation_) return;
    closeForRestart();
    try {
        openNextSegment();
        failedAttempts_ = 0;
    } catch (const std::exception& error) {
        // A device gone for good fails every second, each stall starting the attempts again: the
        // first ones are logged, then one line, then nothing until it works.
        ++failedAttempts_;
        if (failedAttempts_ <= loggedFailures) {
            captureLog().notice({restartName_, " attempt ", publicValue(attempt), " failed: ",
                                 publicValue(std::string(error.what()))});
        } else if (failedAttempts_ == loggedFailures + 1) {
            captureLog().notice({restartName_, " still failing after ", publicValue(loggedFailures),
                                 " attempts; tried on without a line each until it works: ",
                                 publicValue(std::string(error.what()))});
        }
        if (attempt > 29) {
            captureLog().error({restartName_, " failed after ", publicValue(attempt), " attempts: ",
                                publicValue(std::string(error.what()))});
            return;
        }
        queue_.asyncAfter(1.0, [this, attempt, generation] { restart(attempt + 1, generation); });
    }
}

}  // namespace quorvane::capture
