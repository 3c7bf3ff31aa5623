#include "platform/ml/finite_values.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/ml/model_error.hpp"

namespace platform::ml {
namespace {

using DataType = MultiArrayDataType;

// An exponent of all ones is an infinity or a NaN. Adding the exponent's lowest bit to the
// exponent alone carries into the sign bit exactly then, so one OR over a whole block tells.
// Fixed blocks without an early exit are what the compiler turns into vector code at -O2.
template <class Word, Word exponent, Word lowest, Word sign>
bool finiteWords(const void* data, std::int64_t count) {
    constexpr std::int64_t block = 256;
    const auto* bytes = static_cast<const unsigned char*>(data);
    Word carried = 0;
    std::int64_t i = 0;
    for (; i + block <= count; i += block) {
        Word words[block];
        std::memcpy(words, bytes + i * sizeof(Word), sizeof words);
        for (std::int64_t k = 0; k < block; ++k) carried |= static_cast<Word>((words[k] & exponent) + lowest);
        if (carried & sign) return false;
    }
    for (; i < count; ++i) {
        Word word;
        std::memcpy(&word, bytes + i * sizeof(Word), sizeof word);
        carried |= static_cast<Word>((word & exponent) + lowest);
    }
    return !(carried & sign);
}

bool finiteFloats(const void* data, std::int64_t count) {
    return finiteWords<std::uint32_t, 0x7F800000u, 0x00800000u, 0x80000000u>(data, count);
}
bool finiteHalves(const void* data, std::int64_t count) {
    return finiteWords<std::uint16_t, 0x7C00u, 0x0400u, 0x8000u>(data, count);
}
bool finiteDoubles(const void* data, std::int64_t count) {
    return finiteWords<std::uint64_t, 0x7FF0000000000000ull, 0x0010000000000000ull, 0x8000000000000000ull>(data,
                                                                                                           count);
}

}  // namespace

bool allFinite(std::span<const float> values) {
    return finiteFloats(values.data(), static_cast<std::int64_t>(values.size()));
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
    case DataType::Float32: return finiteFloats(data, array.count());
    case DataType::Float64: return finiteDoubles(data, array.count());
    case DataType::Float16: return finiteHalves(data, array.count());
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
