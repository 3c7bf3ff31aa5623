#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_v3.hpp"

#include <algorithm>
#include <cmath>

#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_token_filters.hpp"
#include "kestrune/asr/shared/cancellation.hpp"
#include "kestrune/shared/ane_memory_utils.hpp"
#include "kestrune/shared/asr_constants.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {
namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr std::int64_t fallbackStartFrame = 25;

float clampedConfidence(float probability) {
    return std::isfinite(probability) ? std::clamp(probability, 0.0f, 1.0f) : 0.0f;
}

// The buffers of one pass, made once and reused by every step.
struct StepBuffers {
    MultiArray targets{{1, 1}, MultiArrayDataType::Int32};
    MultiArray targetLength{{1}, MultiArrayDataType::Int32};
    MultiArray encoderStep;
    MultiArray decoderStep = ANEMemoryUtils::createAlignedArray({1, 640, 1}, MultiArrayDataType::Float32, true);
    MultiArray tokenId{{1, 1, 1}, MultiArrayDataType::Int32};
    MultiArray tokenProb{{1, 1, 1}, MultiArrayDataType::Float32};
    MultiArray duration{{1, 1, 1}, MultiArrayDataType::Int32};
    ReusableJointInputProvider joint;

    explicit StepBuffers(std::int64_t hiddenSize)
        : encoderStep(ANEMemoryUtils::createAlignedArray({1, hiddenSize, 1}, MultiArrayDataType::Float32, true)),
          joint(encoderStep, decoderStep) {
        targetLength.data<std::int32_t>()[0] = 1;
    }
};

}  // namespace

std::int64_t TdtDecoderV3::startFrame(const TdtDecoderState& state, std::int64_t contextFrameAdjustment,
                                      std::optional<std::int64_t> initialTimeIndexOverride) {
    if (initialTimeIndexOverride) return *initialTimeIndexOverride;
    if (!state.timeJump) return contextFrameAdjustment;
    if (*state.timeJump == 0 && contextFrameAdjustment == 0) return fallbackStartFrame;
    return std::max<std::int64_t>(0, *state.timeJump + contextFrameAdjustment);
}

TdtHypothesis TdtDecoderV3::decodeWithTimings(const TdtDecodeRequest& request, TdtDecoderState& decoderState) {
    if (request.encoderSequenceLength < 2) return TdtHypothesis::empty(decoderState);
    const EncoderFrameView frames(request.encoderOutput, request.encoderSequenceLength, config_.encoderHiddenSize);
    const std::int64_t effectiveLength = std::min(request.actualAudioFrames, request.encoderSequenceLength);
    const std::int64_t lastFrame = effectiveLength - 1;
    std::int64_t t = startFrame(decoderState, request.contextFrameAdjustment, request.initialTimeIndexOverride);
    if (t >= effectiveLength) return TdtHypothesis::empty(decoderState);
    if (!request.decoderModel || !request.jointModel) throw ASRError::notInitialized();

    const auto& tdt = config_.tdtConfig;
    const std::int64_t blankId = tdt.blankId;
    const bool needsTopK = request.language.has_value();
    StepBuffers buffers(config_.encoderHiddenSize);
    TdtDecoderState& state = decoderState;  // the pass writes into the caller's arrays
    TdtHypothesis hypothesis = TdtHypothesis::empty(decoderState);

    // One prediction-network step: the new state is written in place through the backings.
    auto runPrediction = [&](std::int64_t token) {
        buffers.targets.data<std::int32_t>()[0] = static_cast<std::int32_t>(token);
        const platform::ml::DictionaryFeatureProvider input{{"targets", buffers.targets},
                                                            {"target_length", buffers.targetLength},
                                                            {"h_in", state.hiddenState},
                                                            {"c_in", state.cellState}};
        modelInference_.predictionOptions.outputBackings = {{"h_out", state.hiddenState}, {"c_out", state.cellState}};
        const auto output = platform::ml::finitePrediction(*request.decoderModel, input, modelInference_.predictionOptions);
        state.update(*output);
        const auto value = output->featureValue("decoder");
        const MultiArray* projection = value ? value->multiArrayValue() : nullptr;
        if (!projection) throw ASRError::processingFailed("Invalid decoder output");
        state.predictorOutput = *projection;
    };
    std::optional<std::int64_t> passLastToken;
    auto preparePrediction = [&] {
        if (!state.predictorOutput) runPrediction(passLastToken.value_or(state.lastToken.value_or(blankId)));
        TdtModelInference::normalizeDecoderProjection(*state.predictorOutput, buffers.decoderStep);
    };
    auto joint = [&](std::int64_t frame) {
        return modelInference_.runJointPrepared(frames, frame, *request.jointModel, buffers.encoderStep.data<float>(),
                                                buffers.encoderStep.strides()[1], buffers.joint, buffers.tokenId,
                                                buffers.tokenProb, buffers.duration, needsTopK);
    };
    auto record = [&](std::int64_t token, float confidence, std::int64_t globalFrame, std::int64_t duration) {
        if (request.emitTokensAfterGlobalFrame && globalFrame < *request.emitTokensAfterGlobalFrame) {
            hypothesis.suppressedTokens.push_back(token);
            hypothesis.suppressedTimestamps.push_back(globalFrame);
        } else {
            hypothesis.ySequence.push_back(token);
            hypothesis.score += confidence;
            hypothesis.tokenConfidences.push_back(confidence);
            hypothesis.timestamps.push_back(globalFrame);
            hypothesis.tokenDurations.push_back(duration);
        }
        hypothesis.lastToken = token;
        passLastToken = token;
    };

    if (!state.lastToken && !state.predictorOutput) {
        state.hiddenState.fill(0);
        state.cellState.fill(0);
        runPrediction(blankId);
    }

    std::int64_t tokensEmitted = 0;
    std::int64_t emissionFrame = -1;
    std::int64_t symbolsAtFrame = 0;
    std::int64_t finalFrame = t;
    while (t < effectiveLength) {
        checkCancellation(request.stopToken);
        preparePrediction();

        std::int64_t label = 0, advance = 0, nextFrame = 0;
        float confidence = 0;
        while (true) {
            auto decision = joint(std::min(t, lastFrame));
            int chosen = static_cast<int>(decision.token);
            confidence = clampedConfidence(decision.probability);
            if (decision.topKIds) {
                const std::vector<int> ids(decision.topKIds->begin(), decision.topKIds->end());
                const auto* logits = decision.topKLogits ? &*decision.topKLogits : nullptr;
                TdtTokenFilters::tokenLanguageFilter(chosen, confidence, &ids, logits, request.language,
                                                     request.vocabulary, static_cast<int>(blankId));
                if (request.language == Language::french)
                    TdtTokenFilters::applyEnglishBlocklist(chosen, confidence, &ids, logits, request.vocabulary,
                                                           static_cast<int>(blankId));
            }
            label = chosen;
            std::int64_t duration = TdtDurationMapping::mapDurationBin(decision.durationBin, tdt.durationBins);
            if (label != blankId && duration == 0 && t == emissionFrame && symbolsAtFrame > 0) duration = 1;
            advance = label == blankId ? std::max<std::int64_t>(duration, 1) : duration;
            nextFrame = t + advance;
            if (label == blankId && nextFrame < effectiveLength) {
                t = nextFrame;
                checkCancellation(request.stopToken);
                continue;
            }
            break;
        }
        finalFrame = nextFrame;
        if (label == blankId || nextFrame >= effectiveLength) {
            t = nextFrame;
            continue;
        }

        if (++tokensEmitted > tdt.maxTokensPerChunk) break;
        record(label, confidence, t + request.globalFrameOffset, advance);
        runPrediction(label);

        bool forceStep = false;
        if (t == emissionFrame) {
            if (++symbolsAtFrame >= tdt.maxSymbolsPerStep) forceStep = true;
        } else {
            emissionFrame = t;
            symbolsAtFrame = 1;
            if (tdt.maxSymbolsPerStep <= 1) forceStep = true;
        }
        if (forceStep) {
            nextFrame = std::min(lastFrame, nextFrame + 1);
            symbolsAtFrame = 0;
            emissionFrame = -1;
            finalFrame = nextFrame;
        }
        t = nextFrame;
    }

    if (request.isLastChunk && tdt.maxSymbolsPerStep >= 1 && tdt.consecutiveBlankLimit >= 1) {
        std::int64_t f = finalFrame;
        std::int64_t blanksInRow = 0;
        for (std::int64_t round = 0; round < tdt.maxSymbolsPerStep; ++round) {
            checkCancellation(request.stopToken);
            preparePrediction();
            const std::int64_t candidates[3] = {f, lastFrame, std::max<std::int64_t>(0, effectiveLength - 2)};
            const std::int64_t frame = std::min(candidates[round % 3], frames.count - 1);
            const auto decision = joint(frame);
            const float confidence = clampedConfidence(decision.probability);
            const std::int64_t duration = TdtDurationMapping::mapDurationBin(decision.durationBin, tdt.durationBins);
            if (decision.token == blankId) {
                ++blanksInRow;
            } else {
                record(decision.token, confidence, std::min(lastFrame, f) + request.globalFrameOffset, duration);
                runPrediction(decision.token);
                blanksInRow = 0;
            }
            f = std::min(effectiveLength, f + std::max<std::int64_t>(duration, 1));
            if (blanksInRow >= tdt.consecutiveBlankLimit) break;
        }
        state.predictorOutput.reset();
    }

    if (passLastToken) state.lastToken = passLastToken;
    const std::set<std::int64_t> punctuation = request.punctuationTokenIds.value_or(
        std::set<std::int64_t>(ASRConstants::punctuationTokens.begin(), ASRConstants::punctuationTokens.end()));
    if (state.lastToken && punctuation.contains(*state.lastToken)) state.predictorOutput.reset();
    if (request.isLastChunk) {
        state.timeJump.reset();
    } else {
        state.timeJump = finalFrame - effectiveLength;
    }
    hypothesis.decState = state;
    return hypothesis;
}

}  // namespace kestrune::asr
