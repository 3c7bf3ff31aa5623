#include "app/postprocess/export_plan.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace quorvane::postprocess {

namespace {

std::vector<ExportPlan::Placement> place(const storage::RecordingMeta::Track& track, double fallbackStart,
                                         const ExportPlan::FileDuration& fileDuration, std::int64_t& totalFrames) {
    std::map<std::string, double> knownStarts;
    std::vector<std::string> order = track.segments;
    if (track.segmentInfo) {
        for (const auto& segment : *track.segmentInfo) knownStarts.try_emplace(segment.file, segment.startSec);
        std::set<std::string> listed(track.segments.begin(), track.segments.end());
        for (const auto& segment : *track.segmentInfo)
            if (listed.insert(segment.file).second) order.push_back(segment.file);
    }

    std::vector<ExportPlan::Placement> placements;
    std::int64_t cursor = ExportPlan::frames(fallbackStart);
    for (const auto& file : order) {
        std::optional<double> duration = fileDuration(file);
        if (!duration) continue;
        if (auto known = knownStarts.find(file); known != knownStarts.end()) cursor = ExportPlan::frames(known->second);
        placements.push_back({file, cursor});
        cursor += ExportPlan::frames(*duration);
        totalFrames = std::max(totalFrames, cursor);
    }
    std::stable_sort(placements.begin(), placements.end(),
                     [](const auto& a, const auto& b) { return a.startFrame < b.startFrame; });
    return placements;
}

}  // namespace

std::int64_t ExportPlan::frames(double seconds) {
    if (std::isnan(seconds) || seconds < 0) return 0;
    return static_cast<std::int64_t>(std::llround(seconds * sampleRate));
}

ExportPlan ExportPlan::make(const storage::RecordingMeta& meta, const FileDuration& fileDuration) {
    const double offset = meta.micOffsetSeconds;
    // The track that started later is shifted by the offset; the other starts at 0.
    double systemStart = 0, micStart = 0;
    if (!std::isnan(offset)) {
        systemStart = offset <= 0 ? -offset : 0;
        micStart = offset >= 0 ? offset : 0;
    }
    ExportPlan plan;
    plan.system = place(meta.system, systemStart, fileDuration, plan.totalFrames);
    plan.mic = place(meta.mic, micStart, fileDuration, plan.totalFrames);
    return plan;
}

}  // namespace quorvane::postprocess
