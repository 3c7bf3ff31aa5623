#include "tarvenic/core/ml_model_extensions.hpp"

#include "platform/ml/model_error.hpp"

namespace tarvenic {

using platform::ml::ComputeUnits;

std::string description(ComputeUnits units) {
    auto name = platform::ml::computeUnitsName(units);
    return name.rfind("unknown", 0) == 0 ? "unknown" : name;
}

std::string displayName(ComputeUnits units) {
    switch (units) {
        case ComputeUnits::cpuOnly: return "CPU";
        case ComputeUnits::cpuAndGPU: return "GPU";
        case ComputeUnits::all: return "All";
        case ComputeUnits::cpuAndNeuralEngine: return "Neural Engine";
    }
    return "Unknown";
}

std::future<std::shared_ptr<platform::ml::FeatureProvider>> asyncPrediction(
    std::shared_ptr<platform::ml::Model> model, const platform::ml::FeatureProvider& input,
    platform::ml::PredictionOptions options) {
    return std::async(std::launch::async, [model = std::move(model), &input, options] {
        return model->prediction(input, options);
    });
}

std::future<std::shared_ptr<platform::ml::FeatureProvider>> asyncPrediction(
    std::shared_ptr<platform::ml::Model> model, const platform::ml::FeatureProvider& input, platform::ml::State& state,
    platform::ml::PredictionOptions options) {
    return std::async(std::launch::async, [model = std::move(model), &input, &state, options] {
        return model->prediction(input, state, options);
    });
}

platform::ml::MultiArray multiArrayFrom(const std::vector<std::int64_t>& values, int dims) {
    std::vector<std::int64_t> shape(static_cast<std::size_t>(std::max(dims, 1)), 1);
    shape.back() = static_cast<std::int64_t>(values.size());
    platform::ml::MultiArray array(shape, platform::ml::MultiArrayDataType::Int32);
    std::int32_t* data = array.data<std::int32_t>();
    for (std::size_t i = 0; i < values.size(); ++i) data[i] = static_cast<std::int32_t>(values[i]);
    return array;
}

std::int64_t linearOffset(const platform::ml::MultiArray& array, const std::vector<std::int64_t>& index,
                          const std::optional<std::vector<std::int64_t>>& strides) {
    const std::vector<std::int64_t>& used = strides ? *strides : array.strides();
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < index.size() && i < used.size(); ++i) offset += index[i] * used[i];
    return offset;
}

void fillLastDimension(const platform::ml::MultiArray& array, std::int64_t begin, std::int64_t end,
                       platform::ml::Float16 value) {
    const auto& shape = array.shape();
    if (shape.size() != 3 || shape[0] != 1 || shape[1] != 1) {
        throw std::logic_error("fillLastDimension needs an array of shape [1, 1, N]");
    }
    // The decoder's logits filters call this on every step with ranges built from model sizes.
    if (begin < 0 || end > shape[2] || begin > end) {
        throw platform::ml::ModelError("fillLastDimension: range " + std::to_string(begin) + "..<" +
                                       std::to_string(end) + " lies outside the last dimension of size " +
                                       std::to_string(shape[2]));
    }
    platform::ml::Float16* data = array.data<platform::ml::Float16>();
    const std::int64_t stride = array.strides()[2];
    for (std::int64_t i = begin; i < end; ++i) data[i * stride] = value;
}

}  // namespace tarvenic
