#include "app/postprocess/export_plan.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "app/postprocess/export_log.hpp"
#include "platform/base/sample_count.hpp"

namespace quorvane::postprocess {

namespace {

using diagnostics::publicValue;

// Frames are kept below 2^53 each, where doubles are still exact; sums of a
// few thousand of them stay far from the 64-bit limit.
constexpr std::int64_t largestFrames = std::int64_t{1} << 53;
// How early a segment may start, in seconds, as the ordinary lead of a first buffer over the anchor.
constexpr double earlyStartTolerance = 1.0;

struct Listed {
    std::string file;
    std::optional<double> start;  // as meta.json states it, when it does
    double duration = 0;
};

// The track's usable files in playing order, each with its stated start.
std::vector<Listed> listedFiles(const storage::RecordingMeta::Track& track, const ExportPlan::FileDuration& fileDuration) {
    std::map<std::string, double> knownStarts;
    std::vector<std::string> order = track.segments;
    if (track.segmentInfo) {
        for (const auto& segment : *track.segmentInfo) knownStarts.try_emplace(segment.file, segment.startSec);
        std::set<std::string> listed(track.segments.begin(), track.segments.end());
        for (const auto& segment : *track.segmentInfo)
            if (listed.insert(segment.file).second) order.push_back(segment.file);
    }
    std::vector<Listed> files;
    for (const auto& file : order) {
        const std::optional<double> duration = fileDuration(file);
        if (!duration) continue;
        std::optional<double> start;
        if (auto known = knownStarts.find(file); known != knownStarts.end()) start = known->second;
        files.push_back({file, start, *duration});
    }
    return files;
}

// Lays the files end to end from `fallbackStart`, each at its stated start when
// that lies within `latestStart` seconds: meta.json is only trusted as far as
// the recording and its files reach, so a wild start can never plan hours of silence.
std::vector<ExportPlan::Placement> place(const std::vector<Listed>& files, std::int64_t fallbackStart,
                                         double latestStart, std::int64_t& totalFrames) {
    std::vector<ExportPlan::Placement> placements;
    std::int64_t cursor = fallbackStart;
    for (const auto& listed : files) {
        if (listed.start) {
            // A first buffer that came a little before the recording's anchor starts with the recording.
            if (*listed.start < 0 && *listed.start >= -earlyStartTolerance) {
                cursor = 0;
            } else if (std::isfinite(*listed.start) && *listed.start >= 0 && *listed.start <= latestStart) {
                cursor = ExportPlan::frames(*listed.start);
            } else {
                exportLog().error({"export: segment ", publicValue(listed.file), " starts at ",
                                   publicValue(*listed.start), " s, outside the recording; placed after the one before"});
            }
        }
        placements.push_back({listed.file, cursor});
        cursor += ExportPlan::frames(listed.duration);
        totalFrames = std::max(totalFrames, cursor);
    }
    std::stable_sort(placements.begin(), placements.end(),
                     [](const auto& a, const auto& b) { return a.startFrame < b.startFrame; });
    return placements;
}

}  // namespace

std::int64_t ExportPlan::frames(double seconds) {
    return std::clamp<std::int64_t>(platform::sampleCount(seconds, sampleRate, platform::SampleRounding::nearest), 0,
                                    largestFrames);
}

ExportPlan ExportPlan::make(const storage::RecordingMeta& meta, const FileDuration& fileDuration) {
    const auto systemFiles = listedFiles(meta.system, fileDuration);
    const auto micFiles = listedFiles(meta.mic, fileDuration);

    // No segment can start later than the recording lasted plus everything its files hold.
    double latestStart = 0;
    if (meta.durationSec && std::isfinite(*meta.durationSec) && *meta.durationSec > 0) latestStart = *meta.durationSec;
    for (const auto* files : {&systemFiles, &micFiles})
        for (const auto& listed : *files)
            if (std::isfinite(listed.duration) && listed.duration > 0) latestStart += listed.duration;

    // The track that started later is shifted by the offset; the other starts at 0.
    const double offset = meta.micOffsetSeconds;
    double systemStart = 0, micStart = 0;
    if (std::isfinite(offset) && std::abs(offset) <= latestStart) {
        systemStart = offset <= 0 ? -offset : 0;
        micStart = offset >= 0 ? offset : 0;
    } else if (!std::isnan(offset)) {
        exportLog().error({"export: microphone offset ", publicValue(offset),
                           " s is outside the recording; both tracks start at 0"});
    }
    ExportPlan plan;
    plan.system = place(systemFiles, frames(systemStart), latestStart, plan.totalFrames);
    plan.mic = place(micFiles, frames(micStart), latestStart, plan.totalFrames);
    return plan;
}

}  // namespace quorvane::postprocess
