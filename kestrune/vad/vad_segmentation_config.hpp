// Settings of offline speech segmentation and of the streaming voice-activity state machine.
// Times are seconds of 16 kHz audio.
#pragma once

#include <optional>

namespace kestrune {

struct VadSegmentationConfig {
    double minSpeechDuration = 0.15;     // shorter speech spans are dropped
    double minSilenceDuration = 0.75;    // silence that must last before speech ends
    double maxSpeechDuration = 14.0;     // forced split beyond this; may be infinite
    double speechPadding = 0.1;          // added around each span
    float silenceThresholdForSplit = 0.3f;  // a pause qualifies as a preferred split at or below this
    std::optional<float> negativeThreshold;  // explicit silence threshold once speech started
    float negativeThresholdOffset = 0.15f;   // speech threshold minus this gives the silence threshold
    double minSilenceAtMaxSpeech = 0.098;    // a pause inside speech longer than this is a split candidate
    bool useMaxPossibleSilenceAtMaxSpeech = true;  // no qualifying pause: split at the longest (else the latest)

    static VadSegmentationConfig defaultConfig() { return {}; }

    // Throws std::invalid_argument naming the first setting out of range.
    void validate() const;

    // The silence threshold that goes with a speech threshold: `negativeThreshold` when set,
    // else base - offset, never below 0.01.
    float effectiveNegativeThreshold(float baseThreshold) const;

    bool operator==(const VadSegmentationConfig&) const = default;
};

}  // namespace kestrune
