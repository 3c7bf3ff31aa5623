// What the segmentation stage hands on: per window and frame, the class log-probabilities and
// the activity of the window's three local speakers. Plain values.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::diarizer {

// One decoded window, handed out as soon as it is decoded.
struct SegmentationChunk {
    std::int64_t chunkIndex = 0;      // from 0, in window order
    double chunkOffsetSeconds = 0;    // first sample of the window / sample rate
    double frameDuration = 0;         // seconds per output frame
    std::vector<std::vector<float>> logProbs;        // frame x class, natural-log probabilities
    std::vector<std::vector<float>> speakerWeights;  // frame x 3, 1.0 for each active local speaker
};

// The handler's answer after each chunk: `stop` ends the hand-out, not the run.
enum class SegmentationChunkContinuation { proceed = 0, stop = 1 };

// Every window of a run; entry k of each list and chunk k describe the same window.
struct SegmentationOutput {
    std::vector<std::vector<std::vector<float>>> logProbs;        // window x frame x class
    std::vector<std::vector<std::vector<float>>> speakerWeights;  // window x frame x 3
    std::int64_t numChunks = 0;
    std::int64_t numFrames = 0;  // frames per window, from the last model output
    std::int64_t numSpeakers = 3;
    std::vector<double> chunkOffsets;  // seconds
    double frameDuration = 0;         // from the last model output
};

}  // namespace kestrune::diarizer
