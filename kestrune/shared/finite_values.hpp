// Whether the numbers a model handed back are numbers: the one scan every engine runs on the
// model outputs it reads and on the audio it returns, so a model with damaged weights ends in an
// error that names the model and the output instead of empty text or noise passed off as a result.
// Pure; any thread.
//
//   requireFinite(encoded, "encoded", [](const std::string& fault) {
//       return ASRError::processingFailed("Parakeet encoder produced " + fault);
//   });
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/ml/multi_array.hpp"

namespace kestrune {

// True when no element is NaN or infinite; arrays of integers always are.
bool allFinite(std::span<const float> values);
bool allFinite(const platform::ml::MultiArray& array);

// "non-finite values in '<name>'": the words every engine uses for such an output.
std::string nonFiniteValuesText(std::string_view name);

// Throws makeError(nonFiniteValuesText(name)) unless every value is finite.
template <class Values, class MakeError>
void requireFinite(const Values& values, std::string_view name, MakeError&& makeError) {
    if (!allFinite(values)) throw makeError(nonFiniteValuesText(name));
}

}  // namespace kestrune
