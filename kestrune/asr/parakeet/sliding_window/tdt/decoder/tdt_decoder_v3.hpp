// Greedy token-and-duration transducer decoding of one window: at each frame the joint network
// picks a token and a duration; a blank skips ahead without the prediction network, a real token
// is recorded and fed to it. The prediction network's state, the cached output and the frame
// overrun carry over to the next window through the caller's TdtDecoderState.
//
//   TdtDecoderV3 decoder(config);
//   auto hypothesis = decoder.decodeWithTimings({.encoderOutput = encoder, ...}, state);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "kestrune/asr/parakeet/asr_config.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_hypothesis.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_model_inference.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/token_language_filter.hpp"

namespace kestrune::asr {

struct TdtDecodeRequest {
    platform::ml::MultiArray encoderOutput;
    std::int64_t encoderSequenceLength = 0;
    std::int64_t actualAudioFrames = 0;
    const platform::ml::Model* decoderModel = nullptr;
    const platform::ml::Model* jointModel = nullptr;
    std::int64_t contextFrameAdjustment = 0;
    bool isLastChunk = false;
    std::int64_t globalFrameOffset = 0;
    std::optional<Language> language = std::nullopt;
    const std::map<int, std::string>* vocabulary = nullptr;
    std::optional<std::set<std::int64_t>> punctuationTokenIds = std::nullopt;  // the standard ids when absent
    std::optional<std::int64_t> emitTokensAfterGlobalFrame = std::nullopt;
    std::optional<std::int64_t> initialTimeIndexOverride = std::nullopt;
    std::stop_token stopToken = {};
};

class TdtDecoderV3 {
public:
    explicit TdtDecoderV3(ASRConfig config) : config_(std::move(config)) {}

    // Throws the model and contract errors of the pass, and CancellationError on a stop request.
    TdtHypothesis decodeWithTimings(const TdtDecodeRequest& request, TdtDecoderState& decoderState);

    // The frame a pass starts at, from the caller's override, the carried jump and the adjustment.
    static std::int64_t startFrame(const TdtDecoderState& state, std::int64_t contextFrameAdjustment,
                                   std::optional<std::int64_t> initialTimeIndexOverride);

private:
    AppLogger logger_{"TDT"};
    ASRConfig config_;
    TdtModelInference modelInference_;
};

}  // namespace kestrune::asr
