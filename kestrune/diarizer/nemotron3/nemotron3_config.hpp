// The Nemotron-3 diarizer's configuration with its presets, the streaming state carried from
// chunk to chunk, the per-chunk result, the speaker segment and the error type. Lengths of the
// configuration count encoder frames of 8 mel frames (80 ms); results count 10 ms frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/shared/described_error.hpp"

namespace kestrune {

struct Nemotron3Config {
    int numSpeakers = 8;
    int preEncoderDims = 512;
    int subsamplingFactor = 8;
    int melFeatures = 128;
    int sampleRate = 16000;
    int upsampleFactor = 8;  // 10 ms output frames per encoder frame
    int chunkLen = 9;
    int chunkLeftContext = 0;
    int chunkRightContext = 4;
    int fifoLen = 40;
    int spkcacheLen = 264;
    int spkcacheUpdatePeriod = 40;
    float silenceThreshold = 0.2f;  // carried for callers
    float predScoreThreshold = 0.25f;
    float scoresBoostLatest = 0.05f;
    float strongBoostRate = 0.75f;
    float weakBoostRate = 1.5f;
    float minPosScoresRate = 0.5f;
    int spkcacheSilFramesPerSpk = 1;
    int maxIndex = 99999;
    bool debugMode = false;  // carried for callers
    std::string modelFileName = "Nemotron3Diarizer_fast.mlmodelc";
    bool splitGraph = false;

    Nemotron3Config() = default;
    Nemotron3Config(int chunkLen, int chunkLeftContext, int chunkRightContext, int fifoLen, int spkcacheLen,
                    int spkcacheUpdatePeriod, std::string modelFileName, bool splitGraph);

    static const Nemotron3Config offline, low, veryLow, ultraLow, fast, efficient, fast24, fast32, fast128;
    // Exact, case-sensitive names; "-int8" at the end selects the same preset's int8 model file.
    static std::optional<Nemotron3Config> preset(const std::string& name);

    int chunkEncFrames() const { return chunkLeftContext + chunkLen + chunkRightContext; }
    int chunkMelFrames() const { return chunkEncFrames() * subsamplingFactor; }
    int packedFrames() const { return fifoLen + spkcacheLen + chunkEncFrames(); }
    std::string hubSubdirectory() const { return splitGraph ? "split" : "monolithic/v2"; }
    float outputFrameSeconds() const { return 0.01f; }
    double chunkSeconds() const { return chunkLen * subsamplingFactor * 0.01; }
    double latencySeconds() const { return (chunkLen + chunkRightContext) * subsamplingFactor * 0.01; }
};

// Full-size arrays at all times; rows past the valid lengths are zero.
struct Nemotron3StreamingState {
    std::vector<float> spkcache;  // spkcacheLen x D
    int spkcacheLength = 0;
    std::vector<float> spkcachePreds;  // spkcacheLen x S
    bool spkcacheCompressed = false;   // from then on spkcachePreds is authoritative
    std::vector<float> fifo;           // fifoLen x D, oldest first
    int fifoLength = 0;
    std::vector<float> fifoPreds;  // fifoLen x S

    explicit Nemotron3StreamingState(const Nemotron3Config& config);
};

struct Nemotron3ChunkResult {
    std::vector<float> probabilities;  // frameCount x numSpeakers, frame-major
    int frameCount = 0;                // 10 ms frames
    int numSpeakers = 0;
};

struct Nemotron3Segment {
    int speakerIndex = 0;
    float startSeconds = 0;
    float endSeconds = 0;
    bool operator==(const Nemotron3Segment&) const = default;
};

enum class Nemotron3ErrorKind { modelLoadFailed, inferenceFailed, invalidState };

class Nemotron3Error : public DescribedError<Nemotron3ErrorKind> {
public:
    using Kind = Nemotron3ErrorKind;

    static Nemotron3Error modelLoadFailed(const std::string& text) {
        return {Kind::modelLoadFailed, "Failed to load Nemotron 3 diarization model: " + text};
    }
    static Nemotron3Error inferenceFailed(const std::string& text) {
        return {Kind::inferenceFailed, "Nemotron 3 diarization inference failed: " + text};
    }
    static Nemotron3Error invalidState(const std::string& text) {
        return {Kind::invalidState, "Invalid Nemotron 3 diarization state: " + text};
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune
