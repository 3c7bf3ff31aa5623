#include "kestrune/asr/parakeet/unified/unified_rnnt_decoder.hpp"

#include "kestrune/asr/shared/encoder_step.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

UnifiedRnntDecoder::UnifiedRnntDecoder(std::shared_ptr<platform::ml::Model> decoderModel,
                                       std::shared_ptr<platform::ml::Model> jointDecisionModel, UnifiedConfig config)
    : decoderModel_(std::move(decoderModel)),
      jointDecisionModel_(std::move(jointDecisionModel)),
      config_(config),
      hState_(zeroState()),
      cState_(zeroState()),
      lastToken_(std::int32_t(config.blankIdx)) {}

MultiArray UnifiedRnntDecoder::zeroState() const {
    return MultiArray({config_.decoderLayers, 1, config_.decoderHidden}, MultiArrayDataType::Float32);
}

void UnifiedRnntDecoder::reset() {
    hState_ = zeroState();
    cState_ = zeroState();
    lastToken_ = std::int32_t(config_.blankIdx);
}

UnifiedRnntDecoder::Prediction UnifiedRnntDecoder::runDecoder(std::int32_t token, const MultiArray& h,
                                                              const MultiArray& c) const {
    MultiArray targets({1, 1}, MultiArrayDataType::Int32);
    targets.data<std::int32_t>()[0] = token;
    const UnifiedDecoderFeatureProvider input(targets, int32Scalar(1), h, c);
    const auto output = platform::ml::finitePrediction(*decoderModel_, input);
    const auto read = [&](const char* name) -> std::optional<MultiArray> {
        const auto value = output->featureValue(name);
        if (!value || !value->multiArrayValue()) return std::nullopt;
        return *value->multiArrayValue();
    };
    auto g = read("decoder");
    auto hOut = read("h_out");
    auto cOut = read("c_out");
    if (!g || !hOut || !cOut) throw ASRError::processingFailed("Unified decoder failed");
    return {*g, *hOut, *cOut};
}

std::vector<UnifiedRnntDecoder::Emission> UnifiedRnntDecoder::decode(const MultiArray& encoded, std::int64_t frameBegin,
                                                                     std::int64_t frameEnd,
                                                                     std::int64_t globalFrameOffset) {
    std::int32_t y = lastToken_;
    MultiArray h = hState_, c = cState_;
    Prediction next = runDecoder(y, h, c);
    std::vector<Emission> emissions;
    for (std::int64_t t = frameBegin; t < frameEnd; ++t) {
        const MultiArray step = encoderFrame(encoded, t);
        for (std::int64_t symbol = 0; symbol < config_.maxSymbolsPerFrame; ++symbol) {
            const UnifiedJointDecisionFeatureProvider input(step, next.output);
            const auto output = platform::ml::finitePrediction(*jointDecisionModel_, input);
            const auto tokenValue = output->featureValue("token_id");
            if (!tokenValue || !tokenValue->multiArrayValue() || tokenValue->multiArrayValue()->count() < 1)
                throw ASRError::processingFailed("Unified joint decision missing token_id");
            const auto k = std::int32_t(tokenValue->multiArrayValue()->value(0));
            if (k == config_.blankIdx) break;
            float p = 0;
            if (const auto probValue = output->featureValue("token_prob");
                probValue && probValue->multiArrayValue() && probValue->multiArrayValue()->count() > 0)
                p = float(probValue->multiArrayValue()->value(0));
            emissions.push_back({k, globalFrameOffset + t, p});
            h = next.h;
            c = next.c;
            y = k;
            next = runDecoder(k, h, c);
        }
    }
    lastToken_ = y;
    hState_ = h;
    cState_ = c;
    return emissions;
}

}  // namespace kestrune::asr
