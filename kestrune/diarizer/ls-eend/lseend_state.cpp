#include "kestrune/diarizer/ls-eend/lseend_state.hpp"

#include "kestrune/diarizer/ls-eend/lseend_error.hpp"
#include "kestrune/shared/ane_memory_utils.hpp"

namespace kestrune {

namespace {

using platform::ml::MultiArray;
using Type = platform::ml::MultiArrayDataType;

MultiArray aligned(const std::vector<std::int64_t>& shape, bool zero = true) {
    return ANEMemoryUtils::createAlignedArray(shape, Type::Float32, zero);
}

MultiArray alignedCopy(const MultiArray& source) {
    auto copy = aligned(source.shape(), false);
    ANEMemoryUtils::strideAwareCopy(source, copy);
    return copy;
}

// Checks the element count and copies the values into a packed Float32 array.
void copyChecked(std::span<const float> values, const MultiArray& to) {
    if (static_cast<std::int64_t>(values.size()) != to.count())
        throw LSEENDError::invalidInputSize("Input size mismatch: new=" + std::to_string(values.size()) +
                                            " expected=" + std::to_string(to.count()));
    std::copy(values.begin(), values.end(), to.data<float>());
}

}  // namespace

LSEENDState::LSEENDState(const LSEENDMetadata& m)
    : encRetKv(aligned({m.encNLayers, 1, m.nHeads, m.headDim(), m.headDim()})),
      encRetScale(aligned({m.encNLayers, 1})),
      encConvCache(aligned({m.encNLayers, 1, m.convKernelSize, m.nUnits})),
      cnnWindow(aligned({1, m.nUnits, 2 * m.convDelay})),
      decRetKv(aligned({m.decNLayers, m.maxNspks, m.nHeads, m.headDim(), m.headDim()})),
      decRetScale(aligned({m.decNLayers, 1})) {}

LSEENDState::LSEENDState(MultiArray encRetKv, MultiArray encRetScale, MultiArray encConvCache, MultiArray cnnWindow,
                         MultiArray decRetKv, MultiArray decRetScale)
    : encRetKv(std::move(encRetKv)),
      encRetScale(std::move(encRetScale)),
      encConvCache(std::move(encConvCache)),
      cnnWindow(std::move(cnnWindow)),
      decRetKv(std::move(decRetKv)),
      decRetScale(std::move(decRetScale)) {}

void LSEENDState::reset() const {
    for (const auto* array : {&encRetKv, &encRetScale, &encConvCache, &cnnWindow, &decRetKv, &decRetScale})
        array->fill(0.0);
}

LSEENDState LSEENDState::copy() const {
    return {alignedCopy(encRetKv), alignedCopy(encRetScale), alignedCopy(encConvCache),
            alignedCopy(cnnWindow), alignedCopy(decRetKv),    alignedCopy(decRetScale)};
}

void LSEENDState::copy(const LSEENDState& to) const {
    ANEMemoryUtils::strideAwareCopy(encRetKv, to.encRetKv);
    ANEMemoryUtils::strideAwareCopy(encRetScale, to.encRetScale);
    ANEMemoryUtils::strideAwareCopy(encConvCache, to.encConvCache);
    ANEMemoryUtils::strideAwareCopy(cnnWindow, to.cnnWindow);
    ANEMemoryUtils::strideAwareCopy(decRetKv, to.decRetKv);
    ANEMemoryUtils::strideAwareCopy(decRetScale, to.decRetScale);
}

LSEENDInput::LSEENDInput(const LSEENDMetadata& metadata, std::optional<LSEENDState> state)
    : state_(state ? std::move(*state) : LSEENDState(metadata)),
      melFeatures_({1, metadata.melFrames(), metadata.nMels}, Type::Float32),
      decoderMask_({metadata.chunkSize}, Type::Float32),
      outputProbs_(aligned({1, metadata.chunkSize, metadata.maxSpeakers}, false)) {
    refreshOutputBackings();
}

void LSEENDInput::setState(LSEENDState state) {
    state_ = std::move(state);
    refreshOutputBackings();
}

void LSEENDInput::modifyState(const std::function<void(LSEENDState&)>& change) {
    change(state_);
    refreshOutputBackings();
}

void LSEENDInput::refreshOutputBackings() {
    predictionOptions_.outputBackings = {
        {"probs", outputProbs_},
        {"enc_kv_new", state_.encRetKv},
        {"enc_scale_new", state_.encRetScale},
        {"enc_conv_cache_new", state_.encConvCache},
        {"cnn_window_new", state_.cnnWindow},
        {"dec_kv_new", state_.decRetKv},
        {"dec_scale_new", state_.decRetScale},
    };
}

void LSEENDInput::loadInputs(std::span<const float> melFeatures, std::span<const float> decoderMask,
                             std::optional<int> warmup) {
    copyChecked(decoderMask, decoderMask_);
    copyChecked(melFeatures, melFeatures_);
    if (warmup) {
        warmupFrames = *warmup;
    } else {
        warmupFrames = static_cast<int>(std::count(decoderMask.begin(), decoderMask.end(), 0.0f));  // -0.0 == 0.0
    }
}

std::set<std::string> LSEENDInput::featureNames() const {
    return {"features", "enc_kv", "enc_scale", "enc_conv_cache", "cnn_window", "dec_kv", "dec_scale", "valid_mask"};
}

std::optional<platform::ml::FeatureValue> LSEENDInput::featureValue(const std::string& name) const {
    using platform::ml::FeatureValue;
    if (name == "features") return FeatureValue(melFeatures_);
    if (name == "enc_kv") return FeatureValue(state_.encRetKv);
    if (name == "enc_scale") return FeatureValue(state_.encRetScale);
    if (name == "enc_conv_cache") return FeatureValue(state_.encConvCache);
    if (name == "cnn_window") return FeatureValue(state_.cnnWindow);
    if (name == "dec_kv") return FeatureValue(state_.decRetKv);
    if (name == "dec_scale") return FeatureValue(state_.decRetScale);
    if (name == "valid_mask") return FeatureValue(decoderMask_);
    return std::nullopt;
}

}  // namespace kestrune
