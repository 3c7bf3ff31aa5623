#include "kestrune/tts/chatterbox/pipeline/chatterbox_ml_support.hpp"

#include <cstring>
#include <string>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "platform/ml/float16.hpp"

namespace kestrune::tts::ChatterboxMLSupport {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

std::string bracketed(const std::vector<int64_t>& values) {
    std::string out = "[";
    for (size_t k = 0; k < values.size(); ++k) out += (k ? ", " : "") + std::to_string(values[k]);
    return out + "]";
}

}  // namespace

std::optional<MultiArray> outputArray(const platform::ml::FeatureProvider& outputs, const std::string& name) {
    const auto value = outputs.featureValue(name);
    if (!value || !value->multiArrayValue()) return std::nullopt;
    return *value->multiArrayValue();
}

std::vector<float> floatBuffer(const MultiArray& array) {
    const auto& shape = array.shape();
    const auto& strides = array.strides();
    int64_t count = 1;
    for (int64_t d : shape) {
        if (__builtin_mul_overflow(count, d, &count)) throw ChatterboxError::processingFailed("shape overflow");
    }
    const int64_t inner = shape.empty() ? 1 : shape.back();
    if (strides.empty() || strides.back() != 1) {
        throw ChatterboxError::processingFailed("innermost stride " + bracketed(strides) + " unsupported");
    }
    const auto type = array.dataType();
    if (type != MultiArrayDataType::Float16 && type != MultiArrayDataType::Float32) {
        throw ChatterboxError::processingFailed("unexpected MultiArray dataType " + std::to_string(dataTypeCode(type)));
    }
    std::vector<float> result(size_t(count), 0.0f);
    if (count == 0) return result;
    const int64_t rows = count / std::max<int64_t>(inner, 1);
    const size_t outer = shape.size() - 1;
    for (int64_t r = 0; r < rows; ++r) {
        int64_t offset = 0;
        int64_t rest = r;
        for (size_t k = outer; k-- > 0;) {
            offset += (rest % shape[k]) * strides[k];
            rest /= shape[k];
        }
        float* out = result.data() + r * inner;
        if (type == MultiArrayDataType::Float16) {
            platform::ml::convertHalfToFloat(static_cast<const uint16_t*>(array.dataPointer()) + offset, out,
                                             size_t(inner));
        } else {
            std::memcpy(out, static_cast<const float*>(array.dataPointer()) + offset, size_t(inner) * sizeof(float));
        }
    }
    return result;
}

namespace {

// One prefill cache output read layer block by layer block: a packed float16 or float32 array in
// place (the caches run to hundreds of megabytes), any other layout through floatBuffer.
class CacheSource {
public:
    explicit CacheSource(const MultiArray& array) : array_(array) {
        const auto type = array.dataType();
        inPlace_ = array.valid() && array.isContiguous() &&
                   (type == MultiArrayDataType::Float16 || type == MultiArrayDataType::Float32);
        if (!inPlace_) dense_ = floatBuffer(array);
    }
    int64_t count() const { return inPlace_ ? array_.count() : int64_t(dense_.size()); }
    void copyHalves(int64_t offset, int64_t count, uint16_t* out) const {
        if (!inPlace_) {
            platform::ml::convertFloatToHalf(dense_.data() + offset, out, size_t(count));
        } else if (array_.dataType() == MultiArrayDataType::Float16) {
            std::memcpy(out, static_cast<const uint16_t*>(array_.dataPointer()) + offset, size_t(count) * 2);
        } else {
            platform::ml::convertFloatToHalf(static_cast<const float*>(array_.dataPointer()) + offset, out,
                                             size_t(count));
        }
    }

private:
    const MultiArray& array_;
    bool inPlace_ = false;
    std::vector<float> dense_;
};

}  // namespace

void seedState(const platform::ml::State& state, const MultiArray& kvK, const MultiArray& kvV, int64_t layerCount,
               int64_t layerElements) {
    const CacheSource keys(kvK);
    const CacheSource values(kvV);
    int64_t needed = 0;
    if (layerCount < 0 || layerElements < 0 || __builtin_mul_overflow(layerCount, layerElements, &needed)) {
        throw ChatterboxError::processingFailed("key/value cache size overflow");
    }
    for (const auto& [name, source] : {std::pair{"kvK", &keys}, std::pair{"kvV", &values}}) {
        if (source->count() < needed) {
            throw ChatterboxError::processingFailed("prefill output " + std::string(name) + " holds " +
                                                    std::to_string(source->count()) + " values, " +
                                                    std::to_string(needed) + " needed");
        }
    }

    // Open and check every buffer first: a short one must not leave earlier layers half seeded.
    struct Target {
        MultiArray buffer;
        const CacheSource* source;
        int64_t offset;
    };
    std::vector<Target> targets;
    for (int64_t layer = 0; layer < layerCount; ++layer) {
        for (const auto& [prefix, source] : {std::pair{"kv_k_", &keys}, std::pair{"kv_v_", &values}}) {
            const std::string name = prefix + std::to_string(layer);
            MultiArray buffer = state.multiArray(name);
            if (buffer.dataPointer() == nullptr) continue;
            if (buffer.dataType() != MultiArrayDataType::Float16) {
                throw ChatterboxError::processingFailed("state buffer " + name + " is not float16");
            }
            if (buffer.count() < layerElements) {
                throw ChatterboxError::processingFailed("state buffer " + name + " holds " +
                                                        std::to_string(buffer.count()) + " values, " +
                                                        std::to_string(layerElements) + " needed");
            }
            targets.push_back({buffer, source, layer * layerElements});
        }
    }
    for (const auto& target : targets) {
        target.source->copyHalves(target.offset, layerElements, static_cast<uint16_t*>(target.buffer.dataPointer()));
    }
}

}  // namespace kestrune::tts::ChatterboxMLSupport
