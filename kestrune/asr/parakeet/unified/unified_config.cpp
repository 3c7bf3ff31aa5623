#include "kestrune/asr/parakeet/unified/unified_config.hpp"

#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/raw_value_lookup.hpp"

namespace kestrune::asr {

std::string UnifiedConfig::contextSuffix() const {
    return std::to_string(leftFrames) + "_" + std::to_string(chunkFrames) + "_" + std::to_string(rightFrames);
}

UnifiedConfig UnifiedConfig::published(std::int64_t chunkFrames, std::int64_t rightFrames) {
    return UnifiedConfig{70, chunkFrames, rightFrames, ASRConstants::sampleRate, 1280, 128, 2, 640, 1024, 10};
}

std::optional<UnifiedEncoderPrecision> unifiedEncoderPrecision(std::string_view raw) {
    return caseOfRawValue(allUnifiedEncoderPrecisions, raw);
}

std::set<std::string> UnifiedEncoderFeatureProvider::featureNames() const {
    static const std::set<std::string> names = {"mel", "mel_length"};
    return names;
}

std::optional<platform::ml::FeatureValue> UnifiedEncoderFeatureProvider::featureValue(const std::string& name) const {
    return name.size() == 3 ? mel_ : melLength_;
}

std::set<std::string> UnifiedDecoderFeatureProvider::featureNames() const {
    static const std::set<std::string> names = {"targets", "target_length", "h_in", "c_in"};
    return names;
}

std::optional<platform::ml::FeatureValue> UnifiedDecoderFeatureProvider::featureValue(const std::string& name) const {
    if (name.size() == 7) return targets_;
    if (name.size() == 4) return name[0] == 'h' ? hIn_ : cIn_;
    return targetLength_;
}

std::set<std::string> UnifiedJointDecisionFeatureProvider::featureNames() const {
    static const std::set<std::string> names = {"encoder_step", "decoder_step"};
    return names;
}

std::optional<platform::ml::FeatureValue> UnifiedJointDecisionFeatureProvider::featureValue(
    const std::string& name) const {
    return !name.empty() && name[0] == 'e' ? encoderStep_ : decoderStep_;
}

}  // namespace kestrune::asr
