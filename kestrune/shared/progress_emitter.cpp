#include "kestrune/shared/progress_emitter.hpp"

namespace kestrune {

ProgressEmitter::Stream ProgressEmitter::ensureSession() {
    std::lock_guard guard(lock_);
    if (streamStorage_) return *streamStorage_;
    return startSession();
}

ProgressEmitter::Stream ProgressEmitter::startSession() {
    if (streamStorage_) return *streamStorage_;
    auto [stream, continuation] = Stream::make();
    streamStorage_ = stream;
    continuation_ = continuation;
    isActive_ = true;
    continuation.yield(0.0);
    return stream;
}

void ProgressEmitter::report(double progress) {
    std::lock_guard guard(lock_);
    if (!isActive_ || !continuation_) return;
    // NaN passes unchanged, as the comparisons below are false for it.
    if (progress <= 0) progress = 0;
    if (progress > 1) progress = 1;
    continuation_->yield(progress);
}

void ProgressEmitter::finishSession() {
    std::lock_guard guard(lock_);
    if (!isActive_) return;
    if (continuation_) {
        continuation_->yield(1.0);
        continuation_->finish();
    }
    continuation_.reset();
    streamStorage_.reset();
    isActive_ = false;
}

void ProgressEmitter::failSession(std::exception_ptr error) {
    std::lock_guard guard(lock_);
    if (continuation_) continuation_->finish(std::move(error));
    continuation_.reset();
    streamStorage_.reset();
    isActive_ = false;
}

}  // namespace kestrune
