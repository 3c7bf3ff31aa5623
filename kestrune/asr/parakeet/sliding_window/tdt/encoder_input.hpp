// The encoder's input for one recognition pass: the preprocessor's output, completed from the
// preprocessor's own input when the encoder asks for a feature the output lacks, and optionally
// told that the whole mel spectrogram is valid.
#pragma once

#include <memory>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model_description.hpp"

namespace kestrune::asr {

// The preprocessor's output itself when it has every input the encoder declares; otherwise a
// new provider filled from the output, then the original input. A feature neither has is
// ASRError.processingFailed naming it and both providers' features.
std::shared_ptr<const platform::ml::FeatureProvider> prepareEncoderInput(
    const platform::ml::ModelDescription& encoder,
    const std::shared_ptr<const platform::ml::FeatureProvider>& preprocessorOutput,
    const platform::ml::FeatureProvider& originalInput);

// "mel_length" set to the number of mel frames (the third dimension of a three-dimensional
// "mel"); the input unchanged when either is missing or "mel" has another rank.
std::shared_ptr<const platform::ml::FeatureProvider> declaringFullMelLength(
    const std::shared_ptr<const platform::ml::FeatureProvider>& input);

}  // namespace kestrune::asr
