#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_state_engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/ml/float16.hpp"

namespace kestrune::tts {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr int64_t blockTokens = 256;

std::string kName(int64_t layer) { return "k_cache" + std::to_string(layer); }
std::string vName(int64_t layer) { return "v_cache" + std::to_string(layer); }

MultiArray floatArray(std::vector<int64_t> shape, const float* values, int64_t count) {
    MultiArray array(std::move(shape), MultiArrayDataType::Float32);
    if (count > 0) std::memcpy(array.data<float>(), values, size_t(count) * sizeof(float));
    return array;
}

// Calls `visit(flatIndex, elementOffset)` for every element of a 4-axis strided buffer, last axis innermost.
template <class Visit>
void walk(const MultiArray& buffer, Visit&& visit) {
    const auto& shape = buffer.shape();
    const auto& strides = buffer.strides();
    int64_t flat = 0;
    for (int64_t a = 0; a < shape[0]; ++a) {
        for (int64_t b = 0; b < shape[1]; ++b) {
            for (int64_t c = 0; c < shape[2]; ++c) {
                for (int64_t d = 0; d < shape[3]; ++d) {
                    visit(flat++, a * strides[0] + b * strides[1] + c * strides[2] + d * strides[3]);
                }
            }
        }
    }
}

}  // namespace

PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::stateBufferMismatch(std::string name, int64_t expected,
                                                                                       int64_t actual) {
    std::string text = "state buffer " + name + " holds " + std::to_string(actual) + " elements, expected " +
                       std::to_string(expected);
    return {Kind::stateBufferMismatch, std::move(name), expected, actual, std::move(text)};
}

PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::unsupportedStateLayout(std::string name) {
    std::string text = "unsupported layout of state buffer " + name;
    return {Kind::unsupportedStateLayout, std::move(name), 0, 0, std::move(text)};
}

PocketTtsStateEngine::StateError PocketTtsStateEngine::StateError::missingOutput(std::string name) {
    std::string text = "stateful model output missing: " + name;
    return {Kind::missingOutput, std::move(name), 0, 0, std::move(text)};
}

PocketTtsStateEngine::PocketTtsStateEngine(PocketTtsStateModels models, int64_t layers)
    : PocketTtsStateEngine(models, layers, models.generate->makeState()) {}

PocketTtsStateEngine::PocketTtsStateEngine(PocketTtsStateModels models, int64_t layers,
                                           std::unique_ptr<platform::ml::State> state)
    : models_(std::move(models)), mlState_(std::move(state)), layers_(layers) {}

float PocketTtsStateEngine::position() const {
    std::lock_guard guard(lock_);
    return position_;
}

bool PocketTtsStateEngine::isContiguous(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides) {
    if (shape.size() != strides.size()) return false;
    int64_t expected = 1;
    for (size_t axis = shape.size(); axis-- > 0;) {
        if (strides[axis] != expected) return false;
        expected *= shape[axis];
    }
    return true;
}

void PocketTtsStateEngine::validateBuffer(const MultiArray& buffer, const std::string& name, int64_t expectedCount) {
    if (buffer.dataType() != MultiArrayDataType::Float16) throw StateError::unsupportedStateLayout(name);
    if (!isContiguous(buffer.shape(), buffer.strides()) && (buffer.shape().size() != 4 || buffer.strides().size() != 4)) {
        throw StateError::unsupportedStateLayout(name);
    }
    if (buffer.count() != expectedCount) throw StateError::stateBufferMismatch(name, expectedCount, buffer.count());
}

void PocketTtsStateEngine::writeStateBuffer(const std::vector<uint16_t>& values, const std::string& name) {
    const MultiArray buffer = mlState_->multiArray(name);
    validateBuffer(buffer, name, int64_t(values.size()));
    std::lock_guard stateGuard(mlState_->mutex());
    auto* data = static_cast<uint16_t*>(buffer.dataPointer());
    if (data == nullptr) return;
    if (isContiguous(buffer.shape(), buffer.strides())) {
        std::memcpy(data, values.data(), values.size() * sizeof(uint16_t));
    } else {
        walk(buffer, [&](int64_t flat, int64_t offset) { data[offset] = values[size_t(flat)]; });
    }
}

std::vector<uint16_t> PocketTtsStateEngine::readStateBuffer(const std::string& name) const {
    const MultiArray buffer = mlState_->multiArray(name);
    const int64_t n = buffer.count();
    validateBuffer(buffer, name, n);
    std::vector<uint16_t> values(size_t(n), 0);
    std::lock_guard stateGuard(mlState_->mutex());
    const auto* data = static_cast<const uint16_t*>(buffer.dataPointer());
    if (data == nullptr) return values;
    if (isContiguous(buffer.shape(), buffer.strides())) {
        std::memcpy(values.data(), data, size_t(n) * sizeof(uint16_t));
    } else {
        walk(buffer, [&](int64_t flat, int64_t offset) { values[size_t(flat)] = data[offset]; });
    }
    return values;
}

void PocketTtsStateEngine::resetToZero() {
    std::lock_guard guard(lock_);
    const std::vector<uint16_t> zeros(size_t(bufferValues), 0);
    for (int64_t i = 0; i < layers_; ++i) {
        writeStateBuffer(zeros, kName(i));
        writeStateBuffer(zeros, vName(i));
    }
    position_ = 0;
}

void PocketTtsStateEngine::reset(const Fp16Snapshot& snapshot) {
    std::lock_guard guard(lock_);
    if (int64_t(snapshot.kBuffers.size()) < layers_ || int64_t(snapshot.vBuffers.size()) < layers_) {
        throw PocketTTSError::processingFailed("voice snapshot holds " + std::to_string(snapshot.kBuffers.size()) + " key and " +
                                               std::to_string(snapshot.vBuffers.size()) + " value buffers for " +
                                               std::to_string(layers_) + " layers");
    }
    for (int64_t i = 0; i < layers_; ++i) {
        writeStateBuffer(snapshot.kBuffers[size_t(i)], kName(i));
        writeStateBuffer(snapshot.vBuffers[size_t(i)], vName(i));
    }
    position_ = snapshot.position;
}

PocketTtsStateEngine::Fp16Snapshot PocketTtsStateEngine::captureSnapshot() const {
    std::lock_guard guard(lock_);
    Fp16Snapshot snapshot;
    for (int64_t i = 0; i < layers_; ++i) {
        snapshot.kBuffers.push_back(readStateBuffer(kName(i)));
        snapshot.vBuffers.push_back(readStateBuffer(vName(i)));
    }
    snapshot.position = position_;
    return snapshot;
}

void PocketTtsStateEngine::prefill(const std::vector<float>& flatConditioning, int64_t tokenCount) {
    std::lock_guard guard(lock_);
    if (tokenCount < 1) return;
    PocketTtsSynthesizer::validateKVCacheCapacity(int64_t(position_), tokenCount);
    for (int64_t offset = 0; offset < tokenCount;) {
        const int64_t block = std::min(tokenCount - offset, blockTokens);
        MultiArray conditioning({1, blockTokens, PocketTtsConstants::embeddingDim}, MultiArrayDataType::Float32);
        const int64_t available = int64_t(flatConditioning.size()) - offset * PocketTtsConstants::embeddingDim;
        const int64_t copied = std::min(available, block * PocketTtsConstants::embeddingDim);
        if (copied > 0) {
            std::memcpy(conditioning.data<float>(), flatConditioning.data() + offset * PocketTtsConstants::embeddingDim, size_t(copied) * sizeof(float));
        }
        const float validLength = float(block);
        platform::ml::DictionaryFeatureProvider inputs{{"conditioning", conditioning},
                                                       {"valid_len", floatArray({1}, &validLength, 1)},
                                                       {"position", floatArray({1}, &position_, 1)}};
        const auto outputs = models_.prefill->prediction(inputs, *mlState_);
        const auto newPosition = outputs->featureValue("new_position");
        const MultiArray* array = newPosition ? newPosition->multiArrayValue() : nullptr;
        if (array != nullptr && array->count() >= 1) {
            position_ = float(array->value(0));
        } else {
            position_ += float(block);
        }
        offset += block;
    }
}

PocketTtsStateEngine::Frame PocketTtsStateEngine::generateFrame(const std::vector<float>& sequence,
                                                                const std::vector<float>& noise) {
    std::lock_guard guard(lock_);
    PocketTtsSynthesizer::validateKVCacheCapacity(int64_t(position_), 1);
    platform::ml::DictionaryFeatureProvider inputs{
        {"sequence", floatArray({1, 1, PocketTtsConstants::latentDim}, sequence.data(), std::min<int64_t>(int64_t(sequence.size()), PocketTtsConstants::latentDim))},
        {"latent_init", floatArray({1, PocketTtsConstants::latentDim}, noise.data(), std::min<int64_t>(int64_t(noise.size()), PocketTtsConstants::latentDim))},
        {"position", floatArray({1}, &position_, 1)}};
    const auto outputs = models_.generate->prediction(inputs, *mlState_);
    const auto array = [&](const char* name) -> MultiArray {
        const auto value = outputs->featureValue(name);
        const MultiArray* found = value ? value->multiArrayValue() : nullptr;
        if (found == nullptr) throw StateError::missingOutput(name);
        return *found;
    };
    const MultiArray latent = array("latent_final");
    const MultiArray eos = array("is_eos");
    if (latent.count() < PocketTtsConstants::latentDim || eos.count() < 1) {
        throw PocketTTSError::processingFailed("PocketTTS stateful frame output holds " + std::to_string(latent.count()) +
                                               " latent values, expected " + std::to_string(PocketTtsConstants::latentDim));
    }
    position_ += 1;
    return {readFloats(latent, PocketTtsConstants::latentDim), float(eos.value(0))};
}

std::vector<float> PocketTtsStateEngine::readFloats(const MultiArray& array, int64_t count) {
    return PocketTtsSynthesizer::readFloatArray(array, count, "stateful latent");
}

PocketTtsStateEngine::Fp16Snapshot PocketTtsStateEngine::fp16Snapshot(const PocketTtsVoiceCacheSnapshot& voice, int64_t layers) {
    if (int64_t(voice.layers.size()) != layers) {
        throw PocketTTSError::processingFailed("voice snapshot layer count " + std::to_string(voice.layers.size()) +
                                               " != model layer count " + std::to_string(layers));
    }
    const int64_t s = voice.cacheSeqLen;
    if (s > 512) {
        throw PocketTTSError::processingFailed("voice snapshot seqLen " + std::to_string(s) + " exceeds capacity 512");
    }
    if (layers < 1 || s < 0) {
        throw PocketTTSError::processingFailed("voice snapshot holds no layers or a negative length");
    }
    Fp16Snapshot snapshot;
    for (int64_t l = 0; l < layers; ++l) {
        const auto& cache = voice.layers[size_t(l)].cache;
        if (int64_t(cache.size()) != s * 2048) {
            throw PocketTTSError::processingFailed("voice snapshot layer " + std::to_string(l) + " has " +
                                                   std::to_string(cache.size()) + " floats, expected " + std::to_string(s * 2048));
        }
        std::vector<uint16_t> k(size_t(bufferValues), 0), v(size_t(bufferValues), 0);
        if (s * 1024 >= 1) {
            platform::ml::convertFloatToHalf(cache.data(), k.data(), size_t(s * 1024));
            platform::ml::convertFloatToHalf(cache.data() + s * 1024, v.data(), size_t(s * 1024));
        }
        snapshot.kBuffers.push_back(std::move(k));
        snapshot.vBuffers.push_back(std::move(v));
    }
    snapshot.position = float(voice.layers[0].offset);
    return snapshot;
}

}  // namespace kestrune::tts
