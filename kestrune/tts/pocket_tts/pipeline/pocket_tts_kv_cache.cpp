#include <cmath>
#include <cstring>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"

namespace kestrune::tts {

namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr int64_t capacity = 512;
constexpr int64_t slot = 1024;  // 16 heads of 64

MultiArray zeros(std::vector<int64_t> shape) {
    MultiArray array(std::move(shape), MultiArrayDataType::Float32);  // zero-filled
    return array;
}

MultiArray counter(float value) {
    MultiArray array({1}, MultiArrayDataType::Float32);
    array.data<float>()[0] = value;
    return array;
}

// A counter that is not a finite number in range would make the position undefined.
int64_t counterValue(const MultiArray& position) {
    const float value = float(position.value(0));
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18f) {
        throw PocketTTSError::processingFailed("PocketTTS KV cache position is not a finite number");
    }
    return int64_t(value);
}

MultiArray outputArray(const platform::ml::FeatureProvider& outputs, const std::string& name, const std::string& what) {
    auto value = outputs.featureValue(name);
    const MultiArray* array = value ? value->multiArrayValue() : nullptr;
    if (!array) throw PocketTTSError::processingFailed("Missing " + what + name);
    return *array;
}

}  // namespace

PocketTtsSynthesizer::KVCacheState PocketTtsSynthesizer::emptyKVCacheState(int64_t layers, bool splitKV) {
    KVCacheState state;
    std::vector<int64_t> shape = splitKV ? std::vector<int64_t>{1, capacity, 16, 64} : std::vector<int64_t>{2, 1, capacity, 16, 64};
    if (splitKV) state.vCaches.emplace();
    for (int64_t i = 0; i < layers; ++i) {
        state.caches.push_back(zeros(shape));
        if (splitKV) state.vCaches->push_back(zeros(shape));
        state.positions.push_back(counter(0.f));
    }
    return state;
}

PocketTtsSynthesizer::KVCacheState PocketTtsSynthesizer::kvCacheStateFromSnapshot(const PocketTtsVoiceCacheSnapshot& snapshot,
                                                                                  int64_t layers, bool splitKV) {
    int64_t count = int64_t(snapshot.layers.size()), s = snapshot.cacheSeqLen;
    if (count != layers) {
        throw PocketTTSError::processingFailed("voice snapshot layer count " + std::to_string(count) + " != model layer count " +
                                               std::to_string(layers));
    }
    if (s > capacity) {
        throw PocketTTSError::processingFailed("voice snapshot seqLen " + std::to_string(s) + " exceeds model capacity " +
                                               std::to_string(capacity));
    }
    KVCacheState state;
    if (splitKV) state.vCaches.emplace();
    for (int64_t i = 0; i < count; ++i) {
        const auto& layer = snapshot.layers[size_t(i)];
        int64_t want = std::max<int64_t>(s, 0) * 2 * slot;
        if (int64_t(layer.cache.size()) != want) {
            throw PocketTTSError::processingFailed("voice snapshot layer " + std::to_string(i) + " has " +
                                                   std::to_string(layer.cache.size()) + " floats, expected " + std::to_string(want));
        }
        size_t plane = size_t(want / 2);
        const float* keys = layer.cache.data();
        const float* values = keys + plane;
        if (splitKV) {
            auto k = zeros({1, capacity, 16, 64}), v = zeros({1, capacity, 16, 64});
            std::memcpy(k.data<float>(), keys, plane * 4);
            std::memcpy(v.data<float>(), values, plane * 4);
            state.caches.push_back(std::move(k));
            state.vCaches->push_back(std::move(v));
        } else {
            auto joined = zeros({2, 1, capacity, 16, 64});
            std::memcpy(joined.data<float>(), keys, plane * 4);
            std::memcpy(joined.data<float>() + capacity * slot, values, plane * 4);
            state.caches.push_back(std::move(joined));
        }
        state.positions.push_back(counter(float(layer.offset)));
    }
    return state;
}

PocketTtsSynthesizer::KVCacheState PocketTtsSynthesizer::cloneKVCacheState(const KVCacheState& state) {
    // clone() copies through the strides, so a padded model output clones correctly.
    KVCacheState copy;
    for (const auto& a : state.caches) copy.caches.push_back(a.clone());
    if (state.vCaches) {
        copy.vCaches.emplace();
        for (const auto& a : *state.vCaches) copy.vCaches->push_back(a.clone());
    }
    for (const auto& a : state.positions) copy.positions.push_back(a.clone());
    return copy;
}

int64_t PocketTtsSynthesizer::kvCachePosition(const KVCacheState& state) {
    if (state.positions.empty()) throw PocketTTSError::processingFailed("PocketTTS KV cache state has no position counters");
    int64_t p = counterValue(state.positions.front());
    for (const auto& position : state.positions) {
        if (counterValue(position) != p) throw PocketTTSError::processingFailed("PocketTTS KV cache layer positions are inconsistent");
    }
    return p;
}

void PocketTtsSynthesizer::validateKVCacheCapacity(int64_t currentPosition, int64_t additionalPositions) {
    bool fits = currentPosition >= 0 && currentPosition <= capacity && additionalPositions >= 0 &&
                additionalPositions <= capacity - currentPosition;
    if (!fits) {
        throw PocketTTSError::processingFailed("PocketTTS KV cache capacity exceeded: position " + std::to_string(currentPosition) +
                                               ", requested " + std::to_string(additionalPositions) +
                                               " additional position(s), capacity " + std::to_string(capacity));
    }
}

void PocketTtsSynthesizer::addCacheInputs(platform::ml::DictionaryFeatureProvider& inputs, const KVCacheState& state,
                                          int64_t layers) {
    for (int64_t i = 0; i < layers; ++i) {
        std::string n = std::to_string(i);
        if (state.vCaches) {
            inputs.set("k_cache" + n, state.caches[size_t(i)]);
            inputs.set("v_cache" + n, (*state.vCaches)[size_t(i)]);
        } else {
            inputs.set("cache" + n, state.caches[size_t(i)]);
        }
        inputs.set("position" + n, state.positions[size_t(i)]);
    }
}

void PocketTtsSynthesizer::extractCacheOutputs(const platform::ml::FeatureProvider& outputs, KVCacheState& state,
                                               const PocketTtsLayerKeys& layerKeys, const std::string& modelLabel) {
    for (size_t i = 0; i < layerKeys.cacheKeys.size(); ++i) {
        auto cache = outputArray(outputs, layerKeys.cacheKeys[i], modelLabel + " cache output: ");
        auto position = outputArray(outputs, layerKeys.positionKeys[i], modelLabel + " position output: ");
        state.caches[i] = std::move(cache);
        state.positions[i] = std::move(position);
        if (layerKeys.vCacheKeys) {
            auto v = outputArray(outputs, (*layerKeys.vCacheKeys)[i], modelLabel + " v-cache output: ");
            if (state.vCaches) (*state.vCaches)[i] = std::move(v);
        }
    }
}

}  // namespace kestrune::tts
