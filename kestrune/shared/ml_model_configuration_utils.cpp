#include "kestrune/shared/ml_model_configuration_utils.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "kestrune/shared/ane_memory_utils.hpp"
#include "platform/base/xdg_folders.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune {
namespace {

using platform::ml::MultiArray;
using DataType = platform::ml::MultiArrayDataType;

// A value stored into an integer array saturates instead of overflowing; NaN becomes 0.
template <typename Integer>
double saturated(double value) {
    if (std::isnan(value)) return 0;
    const double low = std::numeric_limits<Integer>::min(), high = std::numeric_limits<Integer>::max();
    return std::trunc(std::clamp(value, low, high));
}

double storable(DataType type, double value) {
    switch (type) {
    case DataType::Int32: return saturated<std::int32_t>(value);
    case DataType::Int8: return saturated<std::int8_t>(value);
    default: return value;
    }
}

// Contiguous: the buffer holds exactly count x element size bytes, with no padding.
bool isDense(const MultiArray& array) { return array.valid() && array.isContiguous(); }

}  // namespace

platform::ml::ModelConfiguration MLModelConfigurationUtils::defaultConfiguration(platform::ml::ComputeUnits computeUnits) {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    return configuration;
}

std::filesystem::path MLModelConfigurationUtils::defaultModelsDirectory(const std::optional<Repo>& repo) {
    auto folder = platform::xdg::dataHome() / "Kestrune" / "Models";
    if (repo) folder /= repo->folderName();
    return folder;
}

std::shared_ptr<platform::ml::FeatureProvider> compatPrediction(const platform::ml::Model& model,
                                                                const platform::ml::FeatureProvider& input,
                                                                const platform::ml::PredictionOptions& options) {
    return platform::ml::finitePrediction(model, input, options);
}

void resetData(const MultiArray& array, double value) {
    const auto count = array.count();
    if (isDense(array)) {
        void* data = array.dataPointer();
        const auto n = static_cast<std::size_t>(count);
        if (value == 0) {
            std::memset(data, 0, n * ANEMemoryUtils::getElementSize(array.dataType()));
            return;
        }
        switch (array.dataType()) {
        case DataType::Int32:
            std::fill_n(static_cast<std::int32_t*>(data), n, static_cast<std::int32_t>(saturated<std::int32_t>(value)));
            return;
        case DataType::Float64: std::fill_n(static_cast<double*>(data), n, value); return;
        case DataType::Float32: std::fill_n(static_cast<float*>(data), n, static_cast<float>(value)); return;
        default: break;  // element by element below
        }
    }
    const double stored = storable(array.dataType(), value);
    for (std::int64_t i = 0; i < count; ++i) array.setValue(i, stored);
}

void copyData(const MultiArray& destination, const MultiArray& source) {
    const auto count = destination.count();
    if (source.count() < count) throw std::invalid_argument("copyData needs a source at least as large as the destination");
    if (source.dataType() == destination.dataType() && source.shape() == destination.shape() &&
        source.strides() == destination.strides() && isDense(destination)) {
        std::memmove(destination.dataPointer(), source.dataPointer(),
                     static_cast<std::size_t>(count) * ANEMemoryUtils::getElementSize(destination.dataType()));
        return;
    }
    // Read everything first, so overlapping views of one block copy like the fast path.
    std::vector<double> values(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = source.value(i);
    for (std::int64_t i = 0; i < count; ++i) {
        destination.setValue(i, storable(destination.dataType(), values[static_cast<std::size_t>(i)]));
    }
}

}  // namespace kestrune
