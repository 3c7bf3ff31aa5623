#include "kestrune/asr/parakeet/sliding_window/tdt/encoder_input.hpp"

#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/shared/asr_error.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::FeatureProvider;
using platform::ml::MultiArray;

std::string sortedNames(const FeatureProvider& provider) {
    std::string joined;
    for (const auto& name : provider.featureNames()) joined += (joined.empty() ? "" : ", ") + name;  // std::set: sorted
    return joined;
}

}  // namespace

std::shared_ptr<const FeatureProvider> prepareEncoderInput(const platform::ml::ModelDescription& encoder,
                                                           const std::shared_ptr<const FeatureProvider>& preprocessorOutput,
                                                           const FeatureProvider& originalInput) {
    bool complete = true;
    for (const auto& input : encoder.inputs) complete = complete && preprocessorOutput->featureValue(input.name).has_value();
    if (complete) return preprocessorOutput;

    auto merged = std::make_shared<platform::ml::DictionaryFeatureProvider>();
    for (const auto& input : encoder.inputs) {
        auto value = preprocessorOutput->featureValue(input.name);
        if (!value) value = originalInput.featureValue(input.name);
        if (!value)
            throw ASRError::processingFailed("Missing required encoder input: " + input.name + ". Available inputs: " +
                                             sortedNames(*preprocessorOutput) +
                                             ", fallback inputs: " + sortedNames(originalInput));
        merged->set(input.name, std::move(*value));
    }
    return merged;
}

std::shared_ptr<const FeatureProvider> declaringFullMelLength(const std::shared_ptr<const FeatureProvider>& input) {
    const auto mel = outputArray(*input, "mel");
    const auto melLength = outputArray(*input, "mel_length");
    if (!mel || !melLength || mel->shape().size() != 3) return input;
    MultiArray fullLength(melLength->shape(), melLength->dataType());
    fullLength.setValue(0, static_cast<double>(mel->shape()[2]));
    auto result = std::make_shared<platform::ml::DictionaryFeatureProvider>();
    for (const auto& name : input->featureNames()) {
        if (auto value = input->featureValue(name)) result->set(name, std::move(*value));
    }
    result->set("mel_length", fullLength);
    return result;
}

}  // namespace kestrune::asr
