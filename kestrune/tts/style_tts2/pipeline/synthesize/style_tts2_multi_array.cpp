#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_multi_array.hpp"

#include <algorithm>
#include <cstring>

#include "platform/ml/float16.hpp"

namespace kestrune::tts::StyleTTS2MultiArray {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

MultiArray makeFloat32(const std::vector<float>& values, const std::vector<std::int64_t>& shape) {
    MultiArray array(shape, MultiArrayDataType::Float32);
    std::copy(values.begin(), values.end(), array.data<float>());
    return array;
}

MultiArray makeInt32(const std::vector<std::int32_t>& values, const std::vector<std::int64_t>& shape) {
    MultiArray array(shape, MultiArrayDataType::Int32);
    std::copy(values.begin(), values.end(), array.data<std::int32_t>());
    return array;
}

std::vector<float> extractFloats(const MultiArray& array) {
    const auto count = static_cast<std::size_t>(array.count());
    std::vector<float> values(count);
    const void* data = array.dataPointer();
    switch (array.dataType()) {
    case MultiArrayDataType::Float32: std::memcpy(values.data(), data, count * sizeof(float)); break;
    case MultiArrayDataType::Float64:
        std::copy_n(static_cast<const double*>(data), count, values.begin());
        break;
    case MultiArrayDataType::Int32:
        std::copy_n(static_cast<const std::int32_t*>(data), count, values.begin());
        break;
    case MultiArrayDataType::Float16: {
        const auto* halves = static_cast<const std::uint16_t*>(data);
        for (std::size_t i = 0; i < count; ++i) values[i] = platform::ml::halfBitsToFloat(halves[i]);
        break;
    }
    default:
        for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<float>(array.value(static_cast<std::int64_t>(i)));
    }
    return values;
}

std::vector<std::int64_t> shape(const MultiArray& array) { return array.shape(); }

}  // namespace kestrune::tts::StyleTTS2MultiArray
