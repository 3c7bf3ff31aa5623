// Operations the engine's model wrappers use around every model call: predictions
// off the caller's thread, filled arrays, index fills and compute-unit names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"
#include "platform/ml/multi_array.hpp"
#include "platform/ml/state.hpp"

namespace tarvenic {

std::string description(platform::ml::ComputeUnits units);  // "cpuAndGPU"
std::string displayName(platform::ml::ComputeUnits units);  // "GPU"

// Runs the prediction on another thread; the input must outlive the future.
std::future<std::shared_ptr<platform::ml::FeatureProvider>> asyncPrediction(
    std::shared_ptr<platform::ml::Model> model, const platform::ml::FeatureProvider& input,
    platform::ml::PredictionOptions options = {});
// The stateful form: the state is read and updated in place; it must outlive the future.
std::future<std::shared_ptr<platform::ml::FeatureProvider>> asyncPrediction(
    std::shared_ptr<platform::ml::Model> model, const platform::ml::FeatureProvider& input,
    platform::ml::State& state, platform::ml::PredictionOptions options = {});

class MLMultiArrayCreationError : public std::runtime_error {
public:
    MLMultiArrayCreationError() : std::runtime_error("Failed to create IOSurface-backed pixel buffer for MLMultiArray") {}
};

// Owners of a model, for clients of the package.
class MLModelLoading {
public:
    virtual ~MLModelLoading() = default;
    virtual void loadModel(const std::filesystem::path& url, platform::ml::ComputeUnits computeUnits, bool prewarmMode) = 0;
    virtual void unloadModel() = 0;
    void loadModel(const std::filesystem::path& url, platform::ml::ComputeUnits computeUnits) {
        loadModel(url, computeUnits, false);
    }
};

// A new array of the shape, filled with `initialValue` only when its type is exactly the
// array's element type (a double for a Float32 array leaves it as created). A half
// array needs a shape with at least one dimension.
template <typename T>
platform::ml::MultiArray makeMultiArray(const std::vector<std::int64_t>& shape, platform::ml::MultiArrayDataType dataType,
                                        T initialValue) {
    if (dataType == platform::ml::MultiArrayDataType::Float16 && shape.empty()) throw MLMultiArrayCreationError();
    platform::ml::MultiArray array(shape, dataType);
    if constexpr (requires { platform::ml::DataTypeOf<T>::value; }) {
        if (platform::ml::DataTypeOf<T>::value == dataType) {
            T* data = array.data<T>();
            for (std::int64_t i = 0; i < array.count(); ++i) data[i] = initialValue;
        }
    }
    return array;
}

// An Int32 array of shape [1, ..., 1, values.size()] with `dims` dimensions (dims >= 1).
platform::ml::MultiArray multiArrayFrom(const std::vector<std::int64_t>& values, int dims);

// Sum of index times stride, over the shorter of the two; the array's strides by default.
std::int64_t linearOffset(const platform::ml::MultiArray& array, const std::vector<std::int64_t>& index,
                          const std::optional<std::vector<std::int64_t>>& strides = std::nullopt);

// Writes the value at every index that has one component per dimension, each in range;
// other indexes are skipped. T must be the array's element type.
template <typename T>
void fill(const platform::ml::MultiArray& array, const std::vector<std::vector<std::int64_t>>& indexes, T value) {
    T* data = array.data<T>();
    const auto& shape = array.shape();
    const auto& strides = array.strides();
    for (const auto& index : indexes) {
        if (index.size() != shape.size()) continue;
        std::int64_t offset = 0;
        bool valid = true;
        for (std::size_t d = 0; d < index.size() && valid; ++d) {
            valid = index[d] >= 0 && index[d] < shape[d];
            offset += index[d] * strides[d];
        }
        if (valid) data[offset] = value;
    }
}

// Writes a half value at positions [begin, end) of a [1, 1, N] array; any other shape
// is a caller's mistake and throws std::logic_error. A range outside 0...N (or reversed)
// throws platform::ml::ModelError and writes nothing.
void fillLastDimension(const platform::ml::MultiArray& array, std::int64_t begin, std::int64_t end,
                       platform::ml::Float16 value);

}  // namespace tarvenic
