#include "kestrune/asr/parakeet/streaming/eou/rnnt_decoder.hpp"

#include "kestrune/asr/shared/encoder_step.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

MultiArray output(const platform::ml::FeatureProvider& provider, const std::string& name) {
    const auto value = provider.featureValue(name);
    if (!value || !value->multiArrayValue()) throw RnntDecoderError::missingOutput(name);
    return *value->multiArrayValue();
}

}  // namespace

MultiArray RnntDecoder::makeZeroState(std::int64_t layerCount, std::int64_t hidden) {
    return MultiArray({layerCount, 1, hidden}, MultiArrayDataType::Float32);
}

RnntDecoder::RnntDecoder(std::shared_ptr<platform::ml::Model> decoderModel,
                         std::shared_ptr<platform::ml::Model> jointModel,
                         std::shared_ptr<platform::ml::Model> fusedModel)
    : decoderModel_(std::move(decoderModel)),
      jointModel_(std::move(jointModel)),
      fusedModel_(std::move(fusedModel)),
      hState_(makeZeroState(layers, hiddenSize)),
      cState_(makeZeroState(layers, hiddenSize)) {}

void RnntDecoder::resetState() {
    hState_ = makeZeroState(layers, hiddenSize);
    cState_ = makeZeroState(layers, hiddenSize);
    lastToken_ = blankId;
}

MultiArray RnntDecoder::sliceDecoderStep(const MultiArray& decoderOutput) {
    const std::int64_t width = decoderOutput.shape()[1], frames = decoderOutput.shape()[2];
    MultiArray step({1, width, 1}, MultiArrayDataType::Float32);
    const float* in = decoderOutput.data<float>();
    float* out = step.data<float>();
    const auto& strides = decoderOutput.strides();
    for (std::int64_t i = 0; i < width; ++i) out[i] = in[i * strides[1] + (frames - 1) * strides[2]];
    return step;
}

RnntDecoder::Step RnntDecoder::runFusedStep(const MultiArray& encoderStep) const {
    const platform::ml::DictionaryFeatureProvider input{
        {"targets", int32Scalar2D(lastToken_)}, {"h_in", hState_}, {"c_in", cState_}, {"encoder_step", encoderStep}};
    const auto result = platform::ml::finitePrediction(*fusedModel_, input);
    const auto token = output(*result, "token_id");
    auto h = output(*result, "h_out");
    auto c = output(*result, "c_out");
    return {std::int32_t(token.value(0)), std::move(h), std::move(c)};
}

RnntDecoder::Step RnntDecoder::runReferenceStep(const MultiArray& encoderStep) const {
    const platform::ml::DictionaryFeatureProvider input{
        {"targets", int32Scalar2D(lastToken_)}, {"target_length", int32Scalar(1)}, {"h_in", hState_}, {"c_in", cState_}};
    const auto decoded = platform::ml::finitePrediction(*decoderModel_, input);
    MultiArray decoderStep = output(*decoded, "decoder");
    // A decoder that returns several time steps feeds its last one.
    if (decoderStep.shape().size() == 3 && decoderStep.shape()[2] > 1) decoderStep = sliceDecoderStep(decoderStep);
    const platform::ml::DictionaryFeatureProvider jointInput{{"encoder_step", encoderStep}, {"decoder_step", decoderStep}};
    const auto joint = platform::ml::finitePrediction(*jointModel_, jointInput);
    const auto token = output(*joint, "token_id");
    auto h = output(*decoded, "h_out");
    auto c = output(*decoded, "c_out");
    return {std::int32_t(token.value(0)), std::move(h), std::move(c)};
}

RnntDecoder::DecodeResult RnntDecoder::decodeWithEOU(const MultiArray& encoderOutput, std::int64_t /*timeOffset*/,
                                                     std::int64_t skipFrames, std::optional<std::int64_t> validOutLen) {
    requireFrames(encoderOutput, "EOU encoder output");
    const std::int64_t frames = encoderOutput.shape()[2];
    const std::int64_t end = validOutLen ? std::min(frames, *validOutLen) : frames;
    DecodeResult result;
    for (std::int64_t t = skipFrames; t < end; ++t) {
        const MultiArray step = encoderFrame(encoderOutput, t);
        for (std::int64_t symbol = 0; symbol < maxSymbolsPerStep; ++symbol) {
            const Step next = fusedModel_ ? runFusedStep(step) : runReferenceStep(step);
            if (next.token == eouId) {
                result.eouDetected = true;
                return result;
            }
            if (next.token == blankId) break;
            result.tokenIds.push_back(next.token);
            result.tokenFrames.push_back(t);
            lastToken_ = next.token;
            hState_ = next.h;
            cState_ = next.c;
        }
    }
    return result;
}

}  // namespace kestrune::asr
