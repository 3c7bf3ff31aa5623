// The prediction network's carried state for one audio stream: LSTM hidden and cell arrays of
// shape [layers, 1, 640], the last fed token, an optional cached network output and the frame
// overrun of the previous pass. Copies share the arrays (the network writes into them), so a
// state must not serve two passes at once; copy(from) makes an independent one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ml/feature_provider.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

struct TdtDecoderState {
    static constexpr std::int64_t predictionWidth = 640;

    platform::ml::MultiArray hiddenState;  // "h_in" / "h_out"
    platform::ml::MultiArray cellState;    // "c_in" / "c_out"
    std::optional<std::int64_t> lastToken;
    std::optional<platform::ml::MultiArray> predictorOutput;
    std::optional<std::int64_t> timeJump;

    // A fresh zero-filled state. Allocation failures are thrown as ASRError.processingFailed
    // ("Failed to allocate decoder state: ..."), so callers without their own path pass them on.
    explicit TdtDecoderState(std::int64_t decoderLayers);
    static TdtDecoderState make(std::int64_t decoderLayers) { return TdtDecoderState(decoderLayers); }
    // Deep copy into new plain arrays, without the cached output.
    static TdtDecoderState copy(const TdtDecoderState& source);

    // Takes "h_out" and "c_out" from the network's output; a missing one leaves the field.
    void update(const platform::ml::FeatureProvider& output);

private:
    TdtDecoderState() = default;
};

}  // namespace kestrune::asr
