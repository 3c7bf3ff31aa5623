// What one diarizer call hands the timeline (finalized frames, then the tentative look-ahead
// right after them) and what the timeline reports back. Plain values.
#pragma once

#include <cstdint>
#include <vector>

#include "kestrune/diarizer/diarizer_segment.hpp"

namespace kestrune::diarizer {

struct DiarizerChunkResult {
    std::vector<float> finalizedPredictions;  // frame-major, numSpeakers values per frame
    std::int64_t finalizedFrameCount = 0;
    std::int64_t startFrame = 0;  // session frame of the first finalized frame
    std::vector<float> tentativePredictions;
    std::int64_t tentativeFrameCount = 0;

    DiarizerChunkResult() = default;
    DiarizerChunkResult(std::int64_t startFrame, std::vector<float> finalizedPredictions,
                        std::int64_t finalizedFrameCount, std::vector<float> tentativePredictions,
                        std::int64_t tentativeFrameCount)
        : finalizedPredictions(std::move(finalizedPredictions)),
          finalizedFrameCount(finalizedFrameCount),
          startFrame(startFrame),
          tentativePredictions(std::move(tentativePredictions)),
          tentativeFrameCount(tentativeFrameCount) {}

    std::int64_t tentativeStartFrame() const { return startFrame + finalizedFrameCount; }

    // Frames count from the part's own first frame; 0.0 outside the part or the slots.
    float probability(std::int64_t speaker, std::int64_t frame, std::int64_t numSpeakers) const {
        return valueAt(finalizedPredictions, finalizedFrameCount, speaker, frame, numSpeakers);
    }
    float tentativeProbability(std::int64_t speaker, std::int64_t frame, std::int64_t numSpeakers) const {
        return valueAt(tentativePredictions, tentativeFrameCount, speaker, frame, numSpeakers);
    }

private:
    static float valueAt(const std::vector<float>& values, std::int64_t frames, std::int64_t speaker,
                         std::int64_t frame, std::int64_t numSpeakers) {
        if (frame < 0 || frame >= frames || speaker < 0 || speaker >= numSpeakers) return 0.0f;
        const auto index = frame * numSpeakers + speaker;
        return index < static_cast<std::int64_t>(values.size()) ? values[static_cast<std::size_t>(index)] : 0.0f;
    }
};

struct DiarizerTimelineUpdate {
    std::vector<DiarizerSegment> finalizedSegments;  // became final in this call
    std::vector<DiarizerSegment> tentativeSegments;  // the current tentative ones
    DiarizerChunkResult chunkResult;
};

}  // namespace kestrune::diarizer
