#include "kestrune/shared/download/concurrent_progress.hpp"

#include <algorithm>

namespace kestrune {

std::shared_ptr<ConcurrentProgress> ConcurrentProgress::make(ProgressReporter reporter, std::int64_t totalBytes,
                                                             int totalFiles) {
    return std::shared_ptr<ConcurrentProgress>(new ConcurrentProgress(std::move(reporter), totalBytes, totalFiles));
}

ProgressReporter::LiveBytes ConcurrentProgress::liveBytesCallback(int fileIndex) {
    if (!reporter_.handler) return {};
    return [self = shared_from_this(), fileIndex](std::int64_t written, std::int64_t) {
        if (self->totalBytes_ <= 0) return;
        std::lock_guard guard(self->lock_);
        self->inFlightBytes_[fileIndex] = written;
        self->emitLocked(self->completedFiles_);
    };
}

void ConcurrentProgress::fileCompleted(int fileIndex, std::int64_t size) {
    std::lock_guard guard(lock_);
    inFlightBytes_.erase(fileIndex);
    completedBytes_ += std::max<std::int64_t>(size, 0);
    completedFiles_ += 1;
    emitLocked(completedFiles_);
}

void ConcurrentProgress::emitLocked(int phaseFiles) {
    std::int64_t bytes = completedBytes_;
    for (const auto& [index, written] : inFlightBytes_) bytes += written;
    const double candidate =
        reporter_.downloadPhaseWeight * downloadFraction(bytes, totalBytes_, phaseFiles, totalFiles_);
    maxFraction_ = std::max(maxFraction_, candidate);
    if (reporter_.handler) reporter_.handler({maxFraction_, DownloadPhase::downloading(phaseFiles, totalFiles_)});
}

}  // namespace kestrune
