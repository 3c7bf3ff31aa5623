#include "kestrune/shared/download/progress_reporter.hpp"

#include <algorithm>

namespace kestrune {

double downloadFraction(std::int64_t bytes, std::int64_t totalBytes, int files, int totalFiles) {
    if (totalFiles <= 0) return 1.0;
    if (totalBytes <= 0) return std::min(1.0, static_cast<double>(files) / totalFiles);
    return std::min(1.0, static_cast<double>(bytes) / static_cast<double>(totalBytes));
}

ProgressReporter::LiveBytes ProgressReporter::liveBytesCallback(std::int64_t baseBytes, std::int64_t totalBytes,
                                                                int fileIndex, int totalFiles) const {
    if (!handler) return {};
    return [handler = handler, weight = downloadPhaseWeight, baseBytes, totalBytes, fileIndex,
            totalFiles](std::int64_t written, std::int64_t) {
        if (totalBytes <= 0) return;
        const double fraction = downloadFraction(baseBytes + written, totalBytes, fileIndex, totalFiles);
        handler({weight * fraction, DownloadPhase::downloading(fileIndex, totalFiles)});
    };
}

void ProgressReporter::reportCompleted(std::int64_t completedBytes, std::int64_t totalBytes, int completedFiles,
                                       int totalFiles) const {
    if (!handler) return;
    const double fraction = downloadFraction(completedBytes, totalBytes, completedFiles, totalFiles);
    handler({downloadPhaseWeight * fraction, DownloadPhase::downloading(completedFiles, totalFiles)});
}

}  // namespace kestrune
