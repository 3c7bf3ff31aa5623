// The result of one greedy decoding pass: kept tokens with their global frames, advances and
// confidences, the tokens held back before the caller's emission frame, and the state used.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"

namespace kestrune::asr {

struct TdtHypothesis {
    float score = 0;  // sum of the kept tokens' confidences
    std::vector<std::int64_t> ySequence;
    std::optional<TdtDecoderState> decState;
    std::vector<std::int64_t> timestamps;      // global frame of each kept token
    std::vector<std::int64_t> tokenDurations;  // frame advance after each kept token
    std::vector<float> tokenConfidences;       // in [0, 1]
    std::vector<std::int64_t> suppressedTokens;
    std::vector<std::int64_t> suppressedTimestamps;
    std::optional<std::int64_t> lastToken;  // kept or suppressed

    // An empty result over the given state.
    static TdtHypothesis empty(TdtDecoderState state) {
        TdtHypothesis hypothesis;
        hypothesis.decState = std::move(state);
        return hypothesis;
    }
};

}  // namespace kestrune::asr
