// One never-falling progress for a download whose files run at the same time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "kestrune/shared/download/progress_reporter.hpp"

namespace kestrune {

class ConcurrentProgress : public std::enable_shared_from_this<ConcurrentProgress> {
public:
    // Sizes below 0 count as 0 in `totalBytes`.
    static std::shared_ptr<ConcurrentProgress> make(ProgressReporter reporter, std::int64_t totalBytes, int totalFiles);

    // Keeps the object alive; nothing without a handler.
    ProgressReporter::LiveBytes liveBytesCallback(int fileIndex);
    void fileCompleted(int fileIndex, std::int64_t size);

private:
    ConcurrentProgress(ProgressReporter reporter, std::int64_t totalBytes, int totalFiles)
        : reporter_(std::move(reporter)), totalBytes_(totalBytes), totalFiles_(totalFiles) {}
    // The handler runs under the lock: reports of one download never overlap and never fall.
    void emitLocked(int phaseFiles);

    std::mutex lock_;
    std::map<int, std::int64_t> inFlightBytes_;
    std::int64_t completedBytes_ = 0;
    int completedFiles_ = 0;
    double maxFraction_ = 0;

    const ProgressReporter reporter_;
    const std::int64_t totalBytes_;
    const int totalFiles_;
};

}  // namespace kestrune
