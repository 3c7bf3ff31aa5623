#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/postprocess/export_plan.hpp"
#include "app/postprocess/segment_reader.hpp"
#include "platform/audio/pcm_buffer.hpp"

namespace quorvane::postprocess {

// Plays one track's placements onto the timeline, block by block: silence before, between
// and after them; a segment plays to its own end, and the next one loses the head that
// overlaps (the earlier file wins).
//
// `measuredFiles` holds each file as the plan measured it: a file that is then gone, of another
// size, replaced, written over or cut while it plays throws platform::audio::AudioFileChangedError
// naming it rather than playing as silence or as another recording. A file that can't be read for other reasons is
// skipped (logged).
class TrackRenderer {
public:
    TrackRenderer(const std::vector<ExportPlan::Placement>& placements, std::filesystem::path folder,
                  platform::audio::AudioFormat format, std::map<std::string, MeasuredFile> measuredFiles = {});

    // Writes the track's next `count` timeline frames.
    void render(float* destination, std::int64_t count);

    std::int64_t position() const { return position_; }

private:
    void openSegment(const ExportPlan::Placement& placement);

    std::deque<ExportPlan::Placement> pending_;
    std::filesystem::path folder_;
    platform::audio::AudioFormat format_;
    std::map<std::string, MeasuredFile> measuredFiles_;
    std::unique_ptr<SegmentReader> source_;
    // The playing segment's path and measure, when the plan measured it.
    std::filesystem::path sourcePath_;
    std::optional<MeasuredFile> sourceMeasured_;
    std::int64_t position_ = 0;
};

}  // namespace quorvane::postprocess
