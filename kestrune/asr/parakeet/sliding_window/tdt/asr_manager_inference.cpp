// The recognizer's inference pass (preprocessor, encoder, greedy decoding) and the empty-decode
// recovery around it.
#include <algorithm>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_v3.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/encoder_input.hpp"
#include "kestrune/asr/shared/cancellation.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/ml_array_cache.hpp"
#include "platform/base/number_description.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::FeatureProvider;
using platform::ml::MultiArray;

// Hands the borrowed "audio_signal" back to the shared cache however the pass ends.
struct ReturnToCache {
    std::optional<MultiArray> array;
    ~ReturnToCache() {
        if (array) sharedMLArrayCache().returnArray(*array);
    }
};

std::string versionName(AsrModelVersion version) {
    switch (version) {
        case AsrModelVersion::v2: return "v2";
        case AsrModelVersion::v3: return "v3";
        case AsrModelVersion::redux: return "redux";
        case AsrModelVersion::ultra: return "ultra";
        case AsrModelVersion::phonon2: return "phonon2";
        case AsrModelVersion::tdtCtc110m: return "tdtCtc110m";
        case AsrModelVersion::tdtJa: return "tdtJa";
    }
    return "unknown";
}

}  // namespace

InferenceOutput AsrManager::runInference(const std::vector<float>& samples, InferenceLengthPolicy lengthPolicy,
                                         TdtDecoderState& decoderState, const InferencePass& pass) {
    const auto sampleCount = static_cast<std::int64_t>(samples.size());
    const std::int64_t effectiveLength = pass.originalLength.value_or(sampleCount);

    std::int64_t passLength = effectiveLength;
    std::vector<float> trimmed;
    if (lengthPolicy.contains(InferenceLengthPolicy::trimmedTail)) {
        passLength = trimmedTailKeptSamples(effectiveLength);
        if (passLength < sampleCount) {
            trimmed = samples;
            std::fill(trimmed.begin() + passLength, trimmed.begin() + std::min(effectiveLength, sampleCount), 0.0f);
        }
    }
    const std::vector<float>& buffer = trimmed.empty() ? samples : trimmed;

    const auto input = preparePreprocessorInput(
        buffer, lengthPolicy.contains(InferenceLengthPolicy::preprocessorFull) ? std::nullopt : std::optional(passLength));
    ReturnToCache signal;
    if (auto value = input->featureValue("audio_signal"); value && value->multiArrayValue())
        signal.array = *value->multiArrayValue();

    std::shared_ptr<platform::ml::Model> preprocessor, encoder, decoder, joint;
    std::optional<AsrModelVersion> version;
    std::set<int> punctuation;
    {
        std::lock_guard guard(lock_);
        preprocessor = preprocessorModel_;
        encoder = encoderModel_;
        decoder = decoderModel_;
        joint = jointModel_;
        if (asrModels_) version = asrModels_->version;
        punctuation = punctuationTokenIds_;
    }
    if (!preprocessor) throw ASRError::notInitialized();
    const platform::ml::PredictionOptions options;  // no output backings
    checkCancellation(pass.stopToken);
    std::shared_ptr<const FeatureProvider> encoderOutput = platform::ml::finitePrediction(*preprocessor, *input, options);

    if (encoder) {
        auto encoderInput = prepareEncoderInput(encoder->modelDescription(), encoderOutput, *input);
        if (lengthPolicy.contains(InferenceLengthPolicy::encoderFull)) encoderInput = declaringFullMelLength(encoderInput);
        checkCancellation(pass.stopToken);
        encoderOutput = platform::ml::finitePrediction(*encoder, *encoderInput, options);
    }

    const auto encoded = outputArray(*encoderOutput, "encoder");
    if (!encoded) throw ASRError::processingFailed("Invalid encoder output");
    const auto encodedLength = outputArray(*encoderOutput, "encoder_length");
    if (!encodedLength) throw ASRError::processingFailed("Invalid encoder output length");
    const auto encoderSequenceLength = static_cast<std::int64_t>(encodedLength->value(0));

    const std::int64_t frames = lengthPolicy.contains(InferenceLengthPolicy::trimmedTail)
                                    ? ASRConstants::calculateEncoderFrames(passLength)
                                    : pass.actualAudioFrames.value_or(ASRConstants::calculateEncoderFrames(effectiveLength));

    if (!version || !decoder || !joint) throw ASRError::notInitialized();
    ASRConfig decoderConfig = config_;
    if (decoderConfig.tdtConfig.blankId != blankId(*version)) decoderConfig.tdtConfig.blankId = blankId(*version);
    if (decoderConfig.encoderHiddenSize != encoderHiddenSize(*version))
        decoderConfig.encoderHiddenSize = encoderHiddenSize(*version);

    TdtDecodeRequest request;
    request.encoderOutput = *encoded;
    request.encoderSequenceLength = encoderSequenceLength;
    request.actualAudioFrames = frames;
    request.decoderModel = decoder.get();
    request.jointModel = joint.get();
    request.contextFrameAdjustment = pass.contextFrameAdjustment;
    request.isLastChunk = pass.isLastChunk;
    request.globalFrameOffset = pass.globalFrameOffset;
    request.punctuationTokenIds = std::set<std::int64_t>(punctuation.begin(), punctuation.end());
    request.emitTokensAfterGlobalFrame = pass.emitTokensAfterGlobalFrame;
    request.initialTimeIndexOverride = pass.initialTimeIndexOverride;
    request.stopToken = pass.stopToken;

    std::map<int, std::string> pieces;
    if (isV3Family(*version)) {
        request.language = pass.language;
        if (pass.language) {
            for (const auto& [id, piece] : vocabulary()) pieces.emplace(static_cast<int>(id), piece);
            request.vocabulary = &pieces;
        }
        return {TdtDecoderV3(decoderConfig).decodeWithTimings(request, decoderState), encoderSequenceLength};
    }
    if (*version == AsrModelVersion::tdtJa) {
        if (pass.language)
            logger_.debug("Ignoring `language` hint for tdtJa: TokenLanguageFilter currently supports Latin/Cyrillic "
                          "only; Japanese output is always kept.");
        return {TdtDecoderV3(decoderConfig).decodeWithTimings(request, decoderState), encoderSequenceLength};
    }
    if (pass.language)
        logger_.debug("Ignoring `language` hint: script filtering requires the v3 joint decoder; loaded model is " +
                      versionName(*version) + ".");
    const TdtDecoderV2 decoderV2(decoderConfig);
    return {TdtDecoderV3(decoderV2.config).decodeWithTimings(request, decoderState), encoderSequenceLength};
}

InferenceOutput AsrManager::executeMLInferenceWithTimings(const std::vector<float>& samples,
                                                          TdtDecoderState& decoderState, const InferencePass& pass) {
    const std::int64_t effectiveLength = pass.originalLength.value_or(static_cast<std::int64_t>(samples.size()));
    const auto version = modelVersion();
    std::optional<TdtDecoderState> snapshot;
    if (version && isV3Family(*version) && shouldRecoverEmptyDecode(samples, effectiveLength))
        snapshot = TdtDecoderState::copy(decoderState);

    auto first = runInference(samples, InferenceLengthPolicy{}, decoderState, pass);
    if (!first.hypothesis.ySequence.empty() || !first.hypothesis.suppressedTokens.empty() || !snapshot) return first;

    for (const auto policy : InferenceLengthPolicy::emptyDecodeRecoveryPolicies()) {
        auto attemptState = TdtDecoderState::copy(*snapshot);
        auto attempt = runInference(samples, policy, attemptState, pass);
        if (!recoveryIsCredible(attempt.hypothesis)) continue;
        logger_.info("Empty decode of " +
                     platform::fixedText(static_cast<double>(effectiveLength) / double(ASRConstants::sampleRate), 1) +
                     " s of speech recovered with the " + policy.description() +
                     " length policy: " + std::to_string(attempt.hypothesis.ySequence.size()) + " tokens");
        decoderState = attemptState;
        return attempt;
    }
    return first;
}

}  // namespace kestrune::asr
