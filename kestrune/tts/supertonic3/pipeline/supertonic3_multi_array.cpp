#include "kestrune/tts/supertonic3/pipeline/supertonic3_multi_array.hpp"

#include <cstring>
#include <string>

#include "kestrune/tts/supertonic3/supertonic3_error.hpp"

namespace kestrune::tts {

namespace {

template <typename T>
platform::ml::MultiArray make(const std::vector<T>& values, const std::vector<int64_t>& shape, const char* stage) {
    int64_t expected = 1;
    for (const int64_t dimension : shape) expected *= dimension;
    if (static_cast<int64_t>(values.size()) != expected) {
        throw Supertonic3Error::invalidTensorShape(stage,
                                                   std::to_string(expected) + " (shape " + bracketedList(shape) + ")",
                                                   std::to_string(values.size()));
    }
    platform::ml::MultiArray array(shape, platform::ml::DataTypeOf<T>::value);
    if (!values.empty()) std::memcpy(array.dataPointer(), values.data(), values.size() * sizeof(T));
    return array;
}

}  // namespace

platform::ml::MultiArray Supertonic3MultiArray::makeFloat32(const std::vector<float>& values,
                                                           const std::vector<int64_t>& shape) {
    return make(values, shape, "makeFloat32");
}

platform::ml::MultiArray Supertonic3MultiArray::makeInt32(const std::vector<int32_t>& values,
                                                         const std::vector<int64_t>& shape) {
    return make(values, shape, "makeInt32");
}

// A model may hand back rows padded beyond their logical width; only a packed array is
// copied as one block, anything else is read element by element through its strides.
std::vector<float> Supertonic3MultiArray::extractFloats(const platform::ml::MultiArray& array) {
    if (!array.valid()) return {};
    return array.toFloats();
}

}  // namespace kestrune::tts
