#pragma once
// Whether the numbers a model handed back are numbers: the one scan every engine runs on the
// outputs of its predictions and on the audio it returns, so a model whose weights went bad ends
// in an error that names the model and the output instead of empty text or noise passed off as a
// result. Pure; any thread.
//
//   auto out = platform::ml::finitePrediction(*encoder, input);   // throws ModelError on NaN or inf
//   platform::ml::requireFinite(samples, "wav", [](const std::string& fault) {
//       return SynthesisError("vocoder produced " + fault);
//   });
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/multi_array.hpp"
#include "platform/ml/state.hpp"

namespace platform::ml {

// True when no element is NaN or infinite; arrays of integers always are.
bool allFinite(std::span<const float> values);
bool allFinite(const MultiArray& array);

// "non-finite values in '<name>'": the words every engine uses for such an output.
std::string nonFiniteValuesText(std::string_view name);

// Throws makeError(nonFiniteValuesText(name)) unless every value is finite.
template <class Values, class MakeError>
void requireFinite(const Values& values, std::string_view name, MakeError&& makeError) {
    if (!allFinite(values)) throw makeError(nonFiniteValuesText(name));
}

// Throws ModelError "Prediction failed for model '<name>': non-finite values in '<output>'" (the
// form of every failed prediction) for the first output, by name, holding NaN or an infinity.
void requireFiniteOutputs(const Model& model, const FeatureProvider& outputs);

// model.prediction(...), then requireFiniteOutputs(): for the engines, whose every output is read
// as numbers.
std::shared_ptr<FeatureProvider> finitePrediction(const Model& model, const FeatureProvider& input,
                                                  const PredictionOptions& options = {});
std::shared_ptr<FeatureProvider> finitePrediction(const Model& model, const FeatureProvider& input, State& state,
                                                  const PredictionOptions& options = {});

}  // namespace platform::ml
