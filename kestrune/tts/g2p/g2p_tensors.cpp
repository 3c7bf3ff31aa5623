#include "kestrune/tts/g2p/g2p_tensors.hpp"

#include <algorithm>
#include <limits>

namespace kestrune::tts {

platform::ml::MultiArray int32Row(const std::vector<std::int32_t>& values) {
    platform::ml::MultiArray array({1, static_cast<std::int64_t>(values.size())},
                                   platform::ml::MultiArrayDataType::Int32);
    std::copy(values.begin(), values.end(), array.data<std::int32_t>());
    return array;
}

std::int64_t greedyToken(const platform::ml::MultiArray& logits, std::int64_t position) {
    const auto& shape = logits.shape();
    if (shape.empty()) return 0;
    const std::int64_t vocabulary = shape.back();
    // Index (0, ..., 0, position, v): the row sits in the second-to-last dimension.
    std::vector<std::int64_t> index(shape.size(), 0);
    if (shape.size() >= 2) index[shape.size() - 2] = position;
    float best = -std::numeric_limits<float>::infinity();
    std::int64_t chosen = 0;
    for (std::int64_t v = 0; v < vocabulary; ++v) {
        index.back() = v;
        const auto value = static_cast<float>(logits.valueAt(index));
        if (value > best) {
            best = value;
            chosen = v;
        }
    }
    return chosen;
}

}  // namespace kestrune::tts
