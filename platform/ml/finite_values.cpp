#include "platform/ml/finite_values.hpp"

#include <cmath>
#include <cstdint>

#include "platform/ml/model_error.hpp"

namespace platform::ml {
namespace {

using DataType = MultiArrayDataType;

// No early exit: a branch-free pass over a whole output is what the compiler vectorizes.
template <class T>
bool packedFinite(const T* values, std::int64_t count) {
    bool finite = true;
    for (std::int64_t i = 0; i < count; ++i) finite &= std::isfinite(values[i]);
    return finite;
}

// An all-ones exponent is an infinity or a NaN in half precision.
bool packedFiniteHalf(const std::uint16_t* bits, std::int64_t count) {
    bool finite = true;
    for (std::int64_t i = 0; i < count; ++i) finite &= (bits[i] & 0x7C00u) != 0x7C00u;
    return finite;
}

}  // namespace

bool allFinite(std::span<const float> values) {
    return packedFinite(values.data(), static_cast<std::int64_t>(values.size()));
}

bool allFinite(const MultiArray& array) {
    const DataType type = array.dataType();
    if (!array.valid() || type == DataType::Int32 || type == DataType::Int8) return true;
    if (!array.isContiguous()) {
        for (std::int64_t i = 0; i < array.count(); ++i)
            if (!std::isfinite(array.value(i))) return false;
        return true;
    }
    const void* data = array.constDataPointer();
    switch (type) {
    case DataType::Float32: return packedFinite(static_cast<const float*>(data), array.count());
    case DataType::Float64: return packedFinite(static_cast<const double*>(data), array.count());
    case DataType::Float16: return packedFiniteHalf(static_cast<const std::uint16_t*>(data), array.count());
    default: return true;
    }
}

std::string nonFiniteValuesText(std::string_view name) {
    return "non-finite values in '" + std::string(name) + "'";
}

void requireFiniteOutputs(const Model& model, const FeatureProvider& outputs) {
    for (const auto& name : outputs.featureNames()) {
        const auto value = outputs.featureValue(name);
        const MultiArray* array = value ? value->multiArrayValue() : nullptr;
        if (array && !allFinite(*array))
            throw ModelError("Prediction failed for model '" + model.name() + "': " + nonFiniteValuesText(name));
    }
}

std::shared_ptr<FeatureProvider> finitePrediction(const Model& model, const FeatureProvider& input,
                                                  const PredictionOptions& options) {
    auto outputs = model.prediction(input, options);
    requireFiniteOutputs(model, *outputs);
    return outputs;
}

std::shared_ptr<FeatureProvider> finitePrediction(const Model& model, const FeatureProvider& input, State& state,
                                                  const PredictionOptions& options) {
    auto outputs = model.prediction(input, state, options);
    requireFiniteOutputs(model, *outputs);
    return outputs;
}

}  // namespace platform::ml
