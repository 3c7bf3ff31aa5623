// The joint network's input over the pass's own step buffers: writing a new frame or projection
// into the buffers changes the next prediction's input without building a new provider.
#pragma once

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

class ReusableJointInputProvider : public platform::ml::FeatureProvider {
public:
    ReusableJointInputProvider(platform::ml::MultiArray encoderStep, platform::ml::MultiArray decoderStep)
        : encoderStep_(std::move(encoderStep)), decoderStep_(std::move(decoderStep)) {}

    std::set<std::string> featureNames() const override { return {"encoder_step", "decoder_step"}; }
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override {
        if (name == "encoder_step") return platform::ml::FeatureValue(encoderStep_);
        if (name == "decoder_step") return platform::ml::FeatureValue(decoderStep_);
        return std::nullopt;
    }

    const platform::ml::MultiArray& encoderStep() const { return encoderStep_; }
    const platform::ml::MultiArray& decoderStep() const { return decoderStep_; }

private:
    platform::ml::MultiArray encoderStep_;
    platform::ml::MultiArray decoderStep_;
};

}  // namespace kestrune::asr
