// Settings of a diarizer timeline: how many speaker slots, how long a model frame is, and the
// hysteresis, padding and run-length rules that turn per-frame values into segments.
//
//   auto config = DiarizerTimelineConfig::sortformerDefault();
//   config.setOnsetPadSeconds(0.16f);   // stored as 2 frames
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrune::diarizer {

// How a stored per-frame value enters a segment's activity; thresholds always see the raw value.
enum class DiarizerActivityType { sigmoids, logits };

// Identity for sigmoids; for logits ln(p / (1 - p)) of p clamped to [1e-6, 0.999999] (NaN stays NaN).
float evaluateActivity(DiarizerActivityType type, float value);
std::function<float(float)> evaluationFunction(DiarizerActivityType type);

// Seconds to frames: the quotient rounded to the nearest integer, halves away from zero.
std::int64_t framesForSeconds(float seconds, float frameDurationSeconds);

struct DiarizerTimelineConfig {
    std::int64_t numSpeakers = 1;
    float frameDurationSeconds = 0.08f;
    float onsetThreshold = 0.5f;    // a silent slot starts speaking strictly above this
    float offsetThreshold = 0.5f;   // a speaking slot keeps speaking at or above this
    std::int64_t onsetPadFrames = 0;
    std::int64_t offsetPadFrames = 0;
    std::int64_t minFramesOn = 0;
    std::int64_t minFramesOff = 0;
    std::optional<std::int64_t> maxStoredFrames;  // absent keeps every finalized frame
    DiarizerActivityType activityType = DiarizerActivityType::sigmoids;
    bool storeSegments = true;

    DiarizerTimelineConfig() = default;
    // Absent slots become 1, an absent frame duration 0.08 s.
    static DiarizerTimelineConfig withFrames(std::optional<std::int64_t> numSpeakers,
                                             std::optional<float> frameDurationSeconds, float onsetThreshold,
                                             float offsetThreshold, std::int64_t onsetPadFrames,
                                             std::int64_t offsetPadFrames, std::int64_t minFramesOn,
                                             std::int64_t minFramesOff, DiarizerActivityType activityType,
                                             std::optional<std::int64_t> maxStoredFrames, bool storeSegments);
    // The same with the four frame counts in seconds, converted after the defaults apply.
    static DiarizerTimelineConfig withSeconds(std::optional<std::int64_t> numSpeakers,
                                              std::optional<float> frameDurationSeconds, float onsetThreshold,
                                              float offsetThreshold, float onsetPadSeconds, float offsetPadSeconds,
                                              float minDurationOn, float minDurationOff,
                                              DiarizerActivityType activityType,
                                              std::optional<std::int64_t> maxStoredFrames, bool storeSegments);

    static DiarizerTimelineConfig sortformerDefault();
    static DiarizerTimelineConfig defaultConfig(std::int64_t numSpeakers, float frameDurationSeconds);

    float onsetPadSeconds() const { return frameDurationSeconds * static_cast<float>(onsetPadFrames); }
    float offsetPadSeconds() const { return frameDurationSeconds * static_cast<float>(offsetPadFrames); }
    float minDurationOn() const { return frameDurationSeconds * static_cast<float>(minFramesOn); }
    float minDurationOff() const { return frameDurationSeconds * static_cast<float>(minFramesOff); }
    void setOnsetPadSeconds(float seconds) { onsetPadFrames = framesForSeconds(seconds, frameDurationSeconds); }
    void setOffsetPadSeconds(float seconds) { offsetPadFrames = framesForSeconds(seconds, frameDurationSeconds); }
    void setMinDurationOn(float seconds) { minFramesOn = framesForSeconds(seconds, frameDurationSeconds); }
    void setMinDurationOff(float seconds) { minFramesOff = framesForSeconds(seconds, frameDurationSeconds); }
};

}  // namespace kestrune::diarizer
