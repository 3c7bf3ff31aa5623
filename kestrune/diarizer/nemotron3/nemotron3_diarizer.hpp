// The Nemotron-3 diarizer: which of up to 8 speakers talks in each 10 ms frame, as a stream
// (chunk results as soon as a chunk and its look-ahead exist), chunk by chunk for callers that
// cut their own features, or for a whole recording with an optional speech mask that skips
// silent chunks. Calls on one instance must not overlap.
//
//   Nemotron3Diarizer diarizer(Nemotron3Config::fast, Nemotron3Models::loadFromHub(Nemotron3Config::fast, {}, units));
//   diarizer.appendAudio(samples);
//   for (const auto& result : diarizer.processBufferedAudio()) ...
//   auto segments = Nemotron3Diarizer::segments(probabilities, frames, 8, 0.5f, 0.01f, 0.2f);
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kestrune/diarizer/nemotron3/nemotron3_config.hpp"
#include "kestrune/diarizer/nemotron3/nemotron3_frontend.hpp"
#include "kestrune/diarizer/nemotron3/nemotron3_models.hpp"
#include "kestrune/diarizer/nemotron3/nemotron3_state_updater.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune {

class Nemotron3Diarizer {
public:
    struct PipelineProfile {
        double melSeconds = 0, chunkSliceSeconds = 0, inferenceSeconds = 0, inputPrepSeconds = 0, predictSeconds = 0,
               readbackSeconds = 0, stateUpdateSeconds = 0, outputAppendSeconds = 0, totalSeconds = 0;
        int chunkCount = 0, skippedChunks = 0;
    };
    struct Probabilities {
        std::vector<float> probabilities;  // frameCount x numSpeakers, frame-major
        int frameCount = 0;
    };

    // The models must have been loaded for the same configuration.
    Nemotron3Diarizer(Nemotron3Config config, Nemotron3Models models);
    virtual ~Nemotron3Diarizer() = default;

    // 16 kHz mono samples. After finishStream() the stream is closed: audio is refused with
    // Nemotron3Error::invalidState and the stream stays as it was.
    void appendAudio(std::span<const float> samples);
    // Every chunk whose core and look-ahead exist now, in order.
    std::vector<Nemotron3ChunkResult> processBufferedAudio();
    // The rest of the stream, the last chunks possibly short; empty the second time.
    std::vector<Nemotron3ChunkResult> finishStream();
    // One chunk the caller cut (chunkMelFrames x 128 values); front end and counters untouched.
    Nemotron3ChunkResult step(std::span<const float> chunkFeatures, int chunkMelLength, int leftOffset,
                              int rightOffset);
    // A whole recording from a fresh stream; a mask (one flag per 10 ms mel frame) skips the
    // chunks whose core holds no speech.
    Probabilities processComplete(std::span<const float> samples,
                                  const std::optional<std::vector<bool>>& speechMask = std::nullopt);
    void reset();

    // Runs above the threshold lasting at least minDurationSeconds, sorted by start.
    static std::vector<Nemotron3Segment> segments(std::span<const float> probabilities, int frameCount,
                                                  int numSpeakers, float threshold, float frameSeconds,
                                                  float minDurationSeconds);

    const Nemotron3Config& config() const { return config_; }
    int streamedFrameCount() const { return streamedFrameCount_; }
    const PipelineProfile& lastProfile() const { return lastProfile_; }
    const Nemotron3StreamingState& state() const { return state_; }

private:
    Nemotron3Models::Output pass(std::span<const float> features, int length) const;
    std::pair<int, int> contexts(int leftOffset, int rightOffset) const;
    std::vector<Nemotron3ChunkResult> stream(bool final);

    Nemotron3Config config_;
    Nemotron3Models models_;
    Nemotron3StateUpdater updater_;
    Nemotron3StreamingState state_;
    AppLogger logger_{"Nemotron3Diarizer"};
    Nemotron3StreamingFrontend frontend_;
    bool streamFinished_ = false;
    int streamedFrameCount_ = 0;
    PipelineProfile lastProfile_;
};

}  // namespace kestrune
