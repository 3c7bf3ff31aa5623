// Greedy transducer decoding for the Parakeet Unified models: walks a range of encoder frames,
// asks the single-step joint model for the best token and feeds every non-blank token back
// through the prediction network. The state (last token and recurrent state) lives here between
// calls, so windows decode as one utterance; it is committed only when a call completes, so a
// failed call leaves it as it was. One owner, one call at a time.
//
//   UnifiedRnntDecoder decoder(decoderModel, jointModel, config);
//   auto emissions = decoder.decode(encoded, 0, 7, windowStartFrame);   // frames [0, 7)
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kestrune/asr/parakeet/unified/unified_config.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

class UnifiedRnntDecoder {
public:
    struct Emission {
        std::int64_t token = 0;
        std::int64_t frame = 0;  // global encoder frame
        float prob = 0;          // 0 when the joint gives no "token_prob"
        bool operator==(const Emission&) const = default;
    };

    UnifiedRnntDecoder(std::shared_ptr<platform::ml::Model> decoderModel,
                       std::shared_ptr<platform::ml::Model> jointDecisionModel, UnifiedConfig config);

    // Blank token, zero state.
    void reset();

    // Frames [frameBegin, frameEnd) of `encoded` ([1, H, T]); each emission's frame is
    // globalFrameOffset plus its index. The prediction network runs once even for an empty range.
    // Throws ASRError for missing outputs; model errors pass on.
    std::vector<Emission> decode(const platform::ml::MultiArray& encoded, std::int64_t frameBegin,
                                 std::int64_t frameEnd, std::int64_t globalFrameOffset);

    const UnifiedConfig& config() const { return config_; }
    std::int32_t lastToken() const { return lastToken_; }

private:
    struct Prediction {
        platform::ml::MultiArray output, h, c;
    };
    Prediction runDecoder(std::int32_t token, const platform::ml::MultiArray& h, const platform::ml::MultiArray& c) const;
    platform::ml::MultiArray zeroState() const;

    std::shared_ptr<platform::ml::Model> decoderModel_;
    std::shared_ptr<platform::ml::Model> jointDecisionModel_;
    UnifiedConfig config_;
    platform::ml::MultiArray hState_, cState_;
    std::int32_t lastToken_;
};

}  // namespace kestrune::asr
