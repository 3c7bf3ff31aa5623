// The LS-EEND model's recurrent state and its input object. The input binds every updated-state
// output to the array that feeds the matching state input, so one prediction leaves the new
// state in place for the next (the runtime reads every input before it writes a backed output);
// the state is never copied between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "kestrune/diarizer/ls-eend/lseend_metadata.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

// Move-only; copy() makes an explicit deep copy. Six aligned Float32 arrays.
class LSEENDState {
public:
    using MultiArray = platform::ml::MultiArray;

    // Zero-filled; allocation errors pass through.
    explicit LSEENDState(const LSEENDMetadata& metadata);
    LSEENDState(MultiArray encRetKv, MultiArray encRetScale, MultiArray encConvCache, MultiArray cnnWindow,
                MultiArray decRetKv, MultiArray decRetScale);
    LSEENDState(LSEENDState&&) noexcept = default;
    LSEENDState& operator=(LSEENDState&&) noexcept = default;
    LSEENDState(const LSEENDState&) = delete;
    LSEENDState& operator=(const LSEENDState&) = delete;

    void reset() const;
    LSEENDState copy() const;
    // Into the other state's arrays, no allocation.
    void copy(const LSEENDState& to) const;

    MultiArray encRetKv, encRetScale, encConvCache, cnnWindow, decRetKv, decRetScale;
};

class LSEENDInput : public platform::ml::FeatureProvider {
public:
    // A fresh zero state when none is given; allocation errors pass through.
    LSEENDInput(const LSEENDMetadata& metadata, std::optional<LSEENDState> state = std::nullopt);

    const LSEENDState& state() const { return state_; }
    // Replacing or changing the state re-binds the outputs.
    void setState(LSEENDState state);
    void modifyState(const std::function<void(LSEENDState&)>& change);
    void resetState() const { state_.reset(); }

    int warmupFrames = 0;

    // The mask first, then the mel frames, each of exactly its array's size
    // (LSEENDError::invalidInputSize otherwise). Without a warm-up count, the mask's zeros
    // (either sign) are counted.
    void loadInputs(std::span<const float> melFeatures, std::span<const float> decoderMask,
                    std::optional<int> warmupFrames = std::nullopt);

    std::set<std::string> featureNames() const override;
    std::optional<platform::ml::FeatureValue> featureValue(const std::string& name) const override;

    const platform::ml::MultiArray& melFeatures() const { return melFeatures_; }
    const platform::ml::MultiArray& decoderMask() const { return decoderMask_; }
    const platform::ml::MultiArray& outputProbs() const { return outputProbs_; }
    const platform::ml::PredictionOptions& predictionOptions() const { return predictionOptions_; }

private:
    void refreshOutputBackings();

    LSEENDState state_;
    platform::ml::MultiArray melFeatures_, decoderMask_, outputProbs_;
    platform::ml::PredictionOptions predictionOptions_;
};

}  // namespace kestrune
