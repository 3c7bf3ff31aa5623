// The base of the voice-activity detectors: fixed frame geometry, one voiced flag per frame,
// and the operations that turn flags into sample ranges and find the longest silence.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace osmilune {

// (startIndex, endIndex), end exclusive.
using IndexRange = std::pair<std::int64_t, std::int64_t>;

class VoiceActivityDetector {
public:
    // Throws std::invalid_argument for a frame step below 1 or a frame span below 1.
    VoiceActivityDetector(std::int64_t sampleRate, std::int64_t frameLengthSamples, std::int64_t frameOverlapSamples);
    virtual ~VoiceActivityDetector() = default;

    std::int64_t sampleRate() const { return sampleRate_; }
    std::int64_t frameLengthSamples() const { return frameLengthSamples_; }
    std::int64_t frameOverlapSamples() const { return frameOverlapSamples_; }

    // One flag per frame, true for voiced.
    virtual std::vector<bool> voiceActivity(const std::vector<float>& samples) const = 0;
    // The hook for detectors whose work may block or fail; by default voiceActivity().
    virtual std::vector<bool> voiceActivityAsync(const std::vector<float>& samples) const;
    // Sample ranges of the runs of voiced frames; ends use the frame step, not the overlap.
    virtual std::vector<IndexRange> calculateActiveChunks(const std::vector<float>& samples) const;
    virtual std::int64_t voiceActivityIndexToAudioSampleIndex(std::int64_t index) const;
    virtual float voiceActivityIndexToSeconds(std::int64_t index) const;
    // The longest run of unvoiced frames, the earliest of equals; absent when none.
    virtual std::optional<IndexRange> findLongestSilence(const std::vector<bool>& flags) const;

private:
    std::int64_t sampleRate_;
    std::int64_t frameLengthSamples_;
    std::int64_t frameOverlapSamples_;
};

}  // namespace osmilune
