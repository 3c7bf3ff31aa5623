#include "kestrune/vad/vad_segmentation_config.hpp"

#include <stdexcept>
#include <string>

namespace kestrune {

void VadSegmentationConfig::validate() const {
    auto require = [](bool holds, const char* what) {
        if (!holds) throw std::invalid_argument(std::string("Invalid VAD segmentation setting: ") + what);
    };
    require(minSpeechDuration >= 0, "minSpeechDuration must be at least 0");
    require(minSilenceDuration >= 0, "minSilenceDuration must be at least 0");
    require(maxSpeechDuration > 0, "maxSpeechDuration must be above 0");
    require(speechPadding >= 0, "speechPadding must be at least 0");
    require(silenceThresholdForSplit >= 0 && silenceThresholdForSplit <= 1, "silenceThresholdForSplit must be in 0...1");
    require(negativeThresholdOffset >= 0, "negativeThresholdOffset must be at least 0");
    require(minSilenceAtMaxSpeech >= 0, "minSilenceAtMaxSpeech must be at least 0");
    require(!negativeThreshold || (*negativeThreshold >= 0 && *negativeThreshold <= 1),
            "negativeThreshold must be in 0...1");
}

float VadSegmentationConfig::effectiveNegativeThreshold(float baseThreshold) const {
    if (negativeThreshold) return *negativeThreshold;
    const float derived = baseThreshold - negativeThresholdOffset;
    return derived <= 0.01f ? 0.01f : derived;
}

}  // namespace kestrune
