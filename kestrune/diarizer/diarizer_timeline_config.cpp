#include "kestrune/diarizer/diarizer_timeline_config.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrune::diarizer {

float evaluateActivity(DiarizerActivityType type, float value) {
    if (type == DiarizerActivityType::sigmoids) return value;
    if (std::isnan(value)) return value;
    float p = value;
    if (p <= 1e-6f) p = 1e-6f;
    if (p > 0.999999f) p = 0.999999f;
    return std::log(p / (1.0f - p));
}

std::function<float(float)> evaluationFunction(DiarizerActivityType type) {
    return [type](float value) { return evaluateActivity(type, value); };
}

std::int64_t framesForSeconds(float seconds, float frameDurationSeconds) {
    const float frames = seconds / frameDurationSeconds;
    // A zero, NaN or huge quotient is a caller's programming error, not a value to store.
    if (!std::isfinite(frames) || std::fabs(frames) >= 9.2e18f)
        throw std::invalid_argument("Seconds do not convert to a frame count with this frame duration");
    return static_cast<std::int64_t>(std::llround(frames));
}

DiarizerTimelineConfig DiarizerTimelineConfig::withFrames(
    std::optional<std::int64_t> numSpeakers, std::optional<float> frameDurationSeconds, float onsetThreshold,
    float offsetThreshold, std::int64_t onsetPadFrames, std::int64_t offsetPadFrames, std::int64_t minFramesOn,
    std::int64_t minFramesOff, DiarizerActivityType activityType, std::optional<std::int64_t> maxStoredFrames,
    bool storeSegments) {
    DiarizerTimelineConfig config;
    config.numSpeakers = numSpeakers.value_or(1);
    config.frameDurationSeconds = frameDurationSeconds.value_or(0.08f);
    config.onsetThreshold = onsetThreshold;
    config.offsetThreshold = offsetThreshold;
    config.onsetPadFrames = onsetPadFrames;
    config.offsetPadFrames = offsetPadFrames;
    config.minFramesOn = minFramesOn;
    config.minFramesOff = minFramesOff;
    config.activityType = activityType;
    config.maxStoredFrames = maxStoredFrames;
    config.storeSegments = storeSegments;
    return config;
}

DiarizerTimelineConfig DiarizerTimelineConfig::withSeconds(
    std::optional<std::int64_t> numSpeakers, std::optional<float> frameDurationSeconds, float onsetThreshold,
    float offsetThreshold, float onsetPadSeconds, float offsetPadSeconds, float minDurationOn, float minDurationOff,
    DiarizerActivityType activityType, std::optional<std::int64_t> maxStoredFrames, bool storeSegments) {
    DiarizerTimelineConfig config = withFrames(numSpeakers, frameDurationSeconds, onsetThreshold, offsetThreshold, 0,
                                               0, 0, 0, activityType, maxStoredFrames, storeSegments);
    config.setOnsetPadSeconds(onsetPadSeconds);
    config.setOffsetPadSeconds(offsetPadSeconds);
    config.setMinDurationOn(minDurationOn);
    config.setMinDurationOff(minDurationOff);
    return config;
}

DiarizerTimelineConfig DiarizerTimelineConfig::sortformerDefault() { return defaultConfig(4, 0.08f); }

DiarizerTimelineConfig DiarizerTimelineConfig::defaultConfig(std::int64_t numSpeakers, float frameDurationSeconds) {
    DiarizerTimelineConfig config;
    config.numSpeakers = numSpeakers;
    config.frameDurationSeconds = frameDurationSeconds;
    return config;
}

}  // namespace kestrune::diarizer
