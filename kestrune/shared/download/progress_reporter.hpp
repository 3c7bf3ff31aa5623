// Turns the byte counts of a download whose files run one after another into the caller's
// progress: the download's own fraction times `downloadPhaseWeight`.
#pragma once

#include <cstdint>
#include <functional>

#include "kestrune/shared/download_types.hpp"

namespace kestrune {

// The download's own fraction: everything done without files, by files without sizes, else by bytes.
double downloadFraction(std::int64_t bytes, std::int64_t totalBytes, int files, int totalFiles);

struct ProgressReporter {
    using LiveBytes = std::function<void(std::int64_t written, std::int64_t expected)>;

    DownloadProgressHandler handler;
    double downloadPhaseWeight = 1.0;

    // Earlier files count as done; nothing without a handler or without known sizes. Values
    // may fall when a transfer starts over.
    LiveBytes liveBytesCallback(std::int64_t baseBytes, std::int64_t totalBytes, int fileIndex, int totalFiles) const;
    void reportCompleted(std::int64_t completedBytes, std::int64_t totalBytes, int completedFiles, int totalFiles) const;
};

}  // namespace kestrune
