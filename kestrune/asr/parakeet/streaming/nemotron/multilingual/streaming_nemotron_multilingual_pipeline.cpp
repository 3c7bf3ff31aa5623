// The per-chunk pipeline of the multilingual streaming recognizer: speech gate, mel with the
// cached frames in front, the streaming encoder (or the output computed ahead for this chunk),
// the next chunk's mel and encoder on a worker thread while this chunk decodes, the per-frame
// decode loop, token timings, and the take-over of what was computed ahead.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <utility>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/asr/shared/feature_frames.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr int maxSymbolsPerFrame = 10;

std::uint64_t nowNanos() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// What the worker computed for the next chunk.
struct Prefetched {
    MultiArray encoded;
    std::optional<MultiArray> encoderProj;
    MultiArray cacheChannel, cacheTime, cacheLen, newMelCache;
};

// Everything the worker reads, captured when it starts; it touches no recognizer field.
struct PrefetchInput {
    std::vector<float> samples;
    MultiArray cacheChannel, cacheTime, cacheLen;
    std::optional<MultiArray> melCache;
    NemotronMelExtractor melExtractor;
    std::int32_t promptId = 0;
    std::int64_t totalMelFrames = 0, melFeatures = 0, preEncodeCache = 0;
    std::shared_ptr<platform::ml::Model> encoder;
};

std::optional<Prefetched> prefetchNextChunk(const PrefetchInput& in, const std::atomic<bool>& stop) {
    const MultiArray chunkMel = in.melExtractor.melSpectrogram(in.samples);
    if (stop.load()) return std::nullopt;
    platform::ml::DictionaryFeatureProvider input;
    input.set("mel", StreamingNemotronMultilingualAsrManager::prependMelCachePure(
                         in.melCache, chunkMel, in.totalMelFrames, in.melFeatures, in.preEncodeCache));
    input.set("mel_length", int32Scalar(in.totalMelFrames));
    input.set("cache_channel", in.cacheChannel);
    input.set("cache_time", in.cacheTime);
    input.set("cache_len", in.cacheLen);
    input.set("prompt_id", int32Scalar(in.promptId));
    const auto output = platform::ml::finitePrediction(*in.encoder, input);
    const auto encoded = outputArray(*output, "encoded");
    const auto channel = outputArray(*output, "cache_channel_out");
    const auto time = outputArray(*output, "cache_time_out");
    const auto length = outputArray(*output, "cache_len_out");
    if (!encoded || !channel || !time || !length) return std::nullopt;
    return Prefetched{*encoded,
                      outputArray(*output, "encoder_proj"),
                      *channel,
                      *time,
                      *length,
                      StreamingNemotronMultilingualAsrManager::extractMelCachePure(chunkMel, in.melFeatures,
                                                                                   in.preEncodeCache)};
}

// Root mean square in double, so a constant signal equal to the threshold is not below it.
float rootMeanSquare(const std::vector<float>& samples) {
    double sum = 0;
    for (const float s : samples) sum += double(s) * double(s);
    return static_cast<float>(std::sqrt(sum / double(samples.size())));
}

bool isLow(const std::vector<float>& samples, float threshold) {
    if (samples.empty()) return true;
    return rootMeanSquare(samples) < threshold;  // NaN is not low
}

// The worker is joined however the chunk ends; on an early exit it is told to stop first.
struct PrefetchJoin {
    std::atomic<bool> stop{false};
    std::future<std::optional<Prefetched>> result;
    ~PrefetchJoin() {
        if (!result.valid()) return;
        stop.store(true);
        result.wait();
    }
};

}  // namespace

void StreamingNemotronMultilingualAsrManager::processChunk(const std::vector<float>& samples,
                                                           const std::optional<std::vector<float>>& nextChunk) {
    const Models& models = models_;
    Carried& carried = stream_.carried;
    if (!models.melExtractor || !models.encoder || !carried.cacheChannel || !carried.cacheTime || !carried.cacheLen ||
        !carried.hState || !carried.cState || !models.tokenizer)
        throw ASRError::notInitialized();
    std::int32_t token = carried.lastToken;
    MultiArray h = *carried.hState;
    MultiArray c = *carried.cState;
    std::vector<std::int64_t> newTokens;
    ++chunkCount_;

    const SpeechGate gate = speechGate();
    if (gate.threshold > 0) {
        if (!isLow(samples, gate.threshold)) {
            vadConsecutiveLowChunks_ = 0;
        } else if (++vadConsecutiveLowChunks_ >= gate.hangoverChunks) {
            ++vadSkipCount_;
            stream_.absoluteFrameBase += static_cast<std::int64_t>(samples.size()) / encoderFrameSamples;
            return;
        }
    }

    const std::uint64_t t0 = nowNanos();
    MultiArray encoded;
    std::optional<MultiArray> encoderProj;
    const bool stateful = carried.encoderState != nullptr;
    if (carried.prefetchedEncoded) {
        // The previous call encoded this chunk and already installed the caches that follow it.
        encoded = *carried.prefetchedEncoded;
        encoderProj = carried.prefetchedEncoderProj;
        carried.prefetchedEncoded.reset();
        carried.prefetchedEncoderProj.reset();
        carried.prefetchedMel.reset();
        prepNanos_ += nowNanos() - t0;
    } else {
        MultiArray chunkMel;
        if (carried.prefetchedMel) {
            chunkMel = *carried.prefetchedMel;
            carried.prefetchedMel.reset();
        } else {
            chunkMel = models.melExtractor->melSpectrogram(samples);
        }
        prepNanos_ += nowNanos() - t0;

        const std::uint64_t encoderStart = nowNanos();
        platform::ml::DictionaryFeatureProvider input;
        input.set("mel", prependMelCache(chunkMel));
        input.set("mel_length", int32Scalar(config_.totalMelFrames));
        if (!stateful) {
            input.set("cache_channel", *carried.cacheChannel);
            input.set("cache_time", *carried.cacheTime);
        }
        input.set("cache_len", *carried.cacheLen);
        input.set("prompt_id", int32Scalar(currentPromptId_));
        const platform::ml::PredictionOptions options = encoderPredictionOptions_.value_or(platform::ml::PredictionOptions{});
        const auto output = stateful ? platform::ml::finitePrediction(*models.encoder, input, *carried.encoderState, options)
                                     : platform::ml::finitePrediction(*models.encoder, input, options);
        if (!stateful) {
            if (auto channel = outputArray(*output, "cache_channel_out")) carried.cacheChannel = *channel;
            if (auto time = outputArray(*output, "cache_time_out")) carried.cacheTime = *time;
        }
        if (auto length = outputArray(*output, "cache_len_out")) carried.cacheLen = *length;
        const auto encodedOutput = outputArray(*output, "encoded");
        if (!encodedOutput) throw ASRError::processingFailed("Encoder failed to produce output");
        encoded = *encodedOutput;
        encoderProj = outputArray(*output, "encoder_proj");
        encNanos_ += nowNanos() - encoderStart;
        carried.melCache = extractMelCache(chunkMel);
    }

    PrefetchJoin prefetch;
    // No hangover here: a quiet next chunk is left to its own call.
    const bool prefetchAllowed = nextChunk && !stateful && !std::getenv("KESTRUNE_DISABLE_TRIPLE_STAGE") &&
                                 models.prefetchMelExtractor &&
                                 !(gate.threshold > 0 && isLow(*nextChunk, gate.threshold));
    if (prefetchAllowed) {
        auto input = std::make_shared<PrefetchInput>(PrefetchInput{
            *nextChunk, *carried.cacheChannel, *carried.cacheTime, *carried.cacheLen, carried.melCache,
            *models.prefetchMelExtractor, currentPromptId_, config_.totalMelFrames, config_.melFeatures,
            config_.preEncodeCache, models.encoder});
        prefetch.result = std::async(std::launch::async, [input, &stop = prefetch.stop] {
            return prefetchNextChunk(*input, stop);
        });
    }

    const std::uint64_t decodeStart = nowNanos();
    if (encoded.shape().size() < 3) throw ASRError::processingFailed("Encoder failed to produce output");
    const std::int64_t numEncoderFrames = encoded.shape()[2];
    if (smartSpeculativeEnabled() && models.jointNoEncProjBatched && models.decoder && encoderProj)
        runSpeculativeBlankDecode(encoded, *encoderProj, numEncoderFrames, token, h, c, newTokens);
    else
        decodeFrames(encoded, encoderProj, numEncoderFrames, token, h, c, newTokens);
    decNanos_ += nowNanos() - decodeStart;
    carried.lastToken = token;
    carried.hState = h;
    carried.cState = c;
    if (!newTokens.empty() && partialCallback_) partialCallback_(models.tokenizer->decode(stream_.tokenIds).text);

    if (prefetch.result.valid()) {
        // An error of the worker surfaces here, after this chunk's tokens and state are in place.
        if (auto ahead = prefetch.result.get()) {
            carried.prefetchedEncoded = ahead->encoded;
            carried.prefetchedEncoderProj = ahead->encoderProj;
            carried.cacheChannel = ahead->cacheChannel;
            carried.cacheTime = ahead->cacheTime;
            carried.cacheLen = ahead->cacheLen;
            carried.melCache = ahead->newMelCache;
        }
    }
    stream_.absoluteFrameBase += numEncoderFrames;
    ++stream_.processedChunks;
}

void StreamingNemotronMultilingualAsrManager::decodeFrames(const MultiArray& encoded,
                                                           const std::optional<MultiArray>& encoderProj,
                                                           std::int64_t numEncoderFrames, std::int32_t& token,
                                                           MultiArray& h, MultiArray& c,
                                                           std::vector<std::int64_t>& newTokens) {
    static const StepFailures frameStepFailures{"B3+B1 fused decoder_joint_noencproj failed",
                                                "Triple-fused decoder_joint_argmax failed", "Fused decoder_joint failed",
                                                "Decoder failed", "Joint failed", true};
    for (std::int64_t t = 0; t < numEncoderFrames; ++t) {
        MultiArray encoderStep;
        if (encoderStepBuf_) {
            fillEncoderStep(*encoderStepBuf_, encoded, t);
            encoderStep = *encoderStepBuf_;
        } else {
            encoderStep = extractEncoderStep(encoded, t);
        }
        std::optional<MultiArray> projectedStep;
        if (encoderProj && models_.decoderJointNoEncProj) {
            if (encoderProjStepBuf_) {
                fillEncoderProjStep(*encoderProjStepBuf_, *encoderProj, t);
                projectedStep = *encoderProjStepBuf_;
            } else {
                projectedStep = extractEncoderProjStep(*encoderProj, t);
            }
        }
        const bool reuse = !std::getenv("KESTRUNE_DISABLE_TOKEN_PREALLOC");
        for (int symbols = 0; symbols < maxSymbolsPerFrame; ++symbols) {
            const StepResult step = decodeStep(token, h, c, encoderStep, projectedStep, reuse, frameStepFailures);
            if (step.token == config_.blankIdx) break;
            emitToken(step, t, token, h, c, newTokens);
        }
    }
}

std::pair<MultiArray, MultiArray> StreamingNemotronMultilingualAsrManager::tokenInputs(std::int32_t token,
                                                                                      bool reuseBuffers) const {
    MultiArray tokenInput;
    if (reuseBuffers && tokenInputBuf_) {
        tokenInput = *tokenInputBuf_;
    } else {
        tokenInput = MultiArray({1, 1}, MultiArrayDataType::Int32);
    }
    tokenInput.data<std::int32_t>()[0] = token;
    return {tokenInput, reuseBuffers && tokenLenBuf_ ? *tokenLenBuf_ : int32Scalar(1)};
}

StreamingNemotronMultilingualAsrManager::StepResult StreamingNemotronMultilingualAsrManager::decodeStep(
    std::int32_t token, const MultiArray& h, const MultiArray& c, const MultiArray& encoderStep,
    const std::optional<MultiArray>& projectedStep, bool reuseTokenBuffers, const StepFailures& failures) {
    // Named copies, not structured bindings: the lambdas below capture them.
    const auto inputs = tokenInputs(token, reuseTokenBuffers);
    const MultiArray& tokenInput = inputs.first;
    const MultiArray& tokenLength = inputs.second;
    const auto options = [](const std::optional<platform::ml::PredictionOptions>& field) {
        return field.value_or(platform::ml::PredictionOptions{});
    };
    const auto stateStep = [&](const platform::ml::Model& model, const std::string& stepInput, const MultiArray& stepValue,
                               const std::optional<platform::ml::PredictionOptions>& field, const std::string& resultName,
                               const std::string& failure) {
        const platform::ml::DictionaryFeatureProvider input{
            {"token", tokenInput}, {"token_length", tokenLength}, {"h_in", h}, {"c_in", c}, {stepInput, stepValue}};
        const auto output = platform::ml::finitePrediction(model, input, options(field));
        const auto result = outputArray(*output, resultName);
        const auto hOut = outputArray(*output, "h_out");
        const auto cOut = outputArray(*output, "c_out");
        if (!result || !hOut || !cOut) throw ASRError::processingFailed(failure);
        return std::tuple{*result, *hOut, *cOut};
    };

    if (models_.decoderJointNoEncProj && projectedStep) {
        auto [logits, hOut, cOut] = stateStep(*models_.decoderJointNoEncProj, "encoder_proj", *projectedStep,
                                              decoderJointNoEncProjPredictionOptions_, "logits", failures.noEncProj);
        return {selectToken(logits), hOut, cOut};
    }
    const bool preferLogits = vocabularyBiasPrefersLogits();
    if (models_.decoderJointArgmax && !preferLogits) {
        auto [tokenId, hOut, cOut] = stateStep(*models_.decoderJointArgmax, "encoder", encoderStep,
                                               decoderJointArgmaxPredictionOptions_, "token_id", failures.argmax);
        return {static_cast<std::int64_t>(static_cast<std::int32_t>(tokenId.value(0))), hOut, cOut};
    }
    if (models_.decoderJoint) {
        auto [logits, hOut, cOut] = stateStep(*models_.decoderJoint, "encoder", encoderStep,
                                              decoderJointPredictionOptions_, "logits", failures.fused);
        return {selectToken(logits), hOut, cOut};
    }
    if (models_.decoder && models_.joint) {
        const platform::ml::DictionaryFeatureProvider decoderInput{
            {"token", tokenInput}, {"token_length", tokenLength}, {"h_in", h}, {"c_in", c}};
        const auto decoded = platform::ml::finitePrediction(*models_.decoder,
            decoderInput, failures.bareWithOwnOptions ? options(decoderPredictionOptions_) : platform::ml::PredictionOptions{});
        const auto decoderOut = outputArray(*decoded, "decoder_out");
        const auto hOut = outputArray(*decoded, "h_out");
        const auto cOut = outputArray(*decoded, "c_out");
        if (!decoderOut || !hOut || !cOut) throw ASRError::processingFailed(failures.decoder);
        const platform::ml::DictionaryFeatureProvider jointInput{{"encoder", encoderStep},
                                                                 {"decoder", sliceDecoderOutput(*decoderOut)}};
        const auto joined = platform::ml::finitePrediction(*models_.joint,
            jointInput, failures.bareWithOwnOptions ? options(jointPredictionOptions_) : platform::ml::PredictionOptions{});
        const auto logits = outputArray(*joined, "logits");
        if (!logits) throw ASRError::processingFailed(failures.joint);
        return {selectToken(*logits), *hOut, *cOut};
    }
    throw ASRError::processingFailed("No decode path: need a fused decoder_joint (B1/B3/B2) or bare decoder+joint");
}

void StreamingNemotronMultilingualAsrManager::emitToken(const StepResult& step, std::int64_t frameInChunk,
                                                        std::int32_t& token, MultiArray& h, MultiArray& c,
                                                        std::vector<std::int64_t>& newTokens) {
    newTokens.push_back(step.token);
    stream_.tokenIds.push_back(step.token);
    appendTokenTiming(step.token, frameInChunk);
    token = static_cast<std::int32_t>(step.token);
    h = step.h;
    c = step.c;
    if (!config_.langTagTokenIds.contains(step.token)) return;
    if (const auto piece = tokenizerPiece(step.token, *models_.tokenizer); piece && !stream_.firstDetectedLanguage)
        stream_.firstDetectedLanguage = NemotronMultilingualTokenizer::stripAngleBrackets(*piece);
}

void StreamingNemotronMultilingualAsrManager::appendTokenTiming(std::int64_t token, std::int64_t frameInChunk) {
    observeVocabularyToken(token);
    if (config_.langTagTokenIds.contains(token)) return;
    const double start = double(stream_.absoluteFrameBase + frameInChunk) * encoderFrameSeconds;
    stream_.tokenTimings.push_back(
        {models_.tokenizer ? models_.tokenizer->rawToken(token).value_or("") : "", token, start,
         start + encoderFrameSeconds, 1.0f});
}


// One decoder call and one batched joint call score K frames; a blank keeps the state, so every
// row up to the first token was scored with the state a frame-by-frame search would use there.
void StreamingNemotronMultilingualAsrManager::runSpeculativeBlankDecode(const MultiArray& encoded,
                                                                        const MultiArray& encoderProj,
                                                                        std::int64_t numEncoderFrames,
                                                                        std::int32_t& token, MultiArray& h, MultiArray& c,
                                                                        std::vector<std::int64_t>& newTokens) {
    const std::int64_t k = models_.jointNoEncProjBatchedK;
    if (!encProjBatchReusable_ || encProjBatchReusable_->shape()[1] != k)
        encProjBatchReusable_ = MultiArray({1, k, projectionWidth}, MultiArrayDataType::Float32);
    if (encoderProj.shape().size() != 3 || encoderProj.shape()[2] != projectionWidth)
        throw ASRError::processingFailed("Speculative decode needs encoder_proj frames of 640 values");
    // The windows are read from encoder_proj for every encoded frame.
    if (encoderProj.shape()[1] < numEncoderFrames)
        throw ASRError::processingFailed("Speculative decode needs an encoder_proj frame for each of the " +
                                         std::to_string(numEncoderFrames) + " encoded frames, not " +
                                         std::to_string(encoderProj.shape()[1]));
    if (numEncoderFrames < 1) return;
    const MultiArray& window = *encProjBatchReusable_;
    float* rows = window.data<float>();
    const std::int64_t frameStride = encoderProj.strides()[1];
    const std::int64_t valueStride = encoderProj.strides()[2];
    std::int64_t t = 0;
    while (t < numEncoderFrames) {
        const std::int64_t n = std::min(k, numEncoderFrames - t);
        const auto [tokenInput, tokenLength] = tokenInputs(token, true);
        const auto decoded = platform::ml::finitePrediction(*models_.decoder,
            platform::ml::DictionaryFeatureProvider{
                {"token", tokenInput}, {"token_length", tokenLength}, {"h_in", h}, {"c_in", c}},
            decoderPredictionOptions_.value_or(platform::ml::PredictionOptions{}));
        const auto decoderOut = outputArray(*decoded, "decoder_out");
        const auto hOut = outputArray(*decoded, "h_out");
        const auto cOut = outputArray(*decoded, "c_out");
        if (!decoderOut || !hOut || !cOut) throw ASRError::processingFailed("Speculative decoder failed");
        const MultiArray decoderStep = sliceDecoderOutput(*decoderOut);
        for (std::int64_t i = 0; i < k; ++i) {
            float* row = rows + i * projectionWidth;
            if (i >= n) {
                std::fill(row, row + projectionWidth, 0.0f);
                continue;
            }
            for (std::int64_t d = 0; d < projectionWidth; ++d)
                row[d] = readFloat(encoderProj, (t + i) * frameStride + d * valueStride);
        }
        const auto joined = platform::ml::finitePrediction(*models_.jointNoEncProjBatched,
            platform::ml::DictionaryFeatureProvider{{"encoder_proj", window}, {"decoder", decoderStep}},
            jointNoEncProjBatchedPredictionOptions_.value_or(platform::ml::PredictionOptions{}));
        const auto logits = outputArray(*joined, "logits");
        // A row per window frame: rows past the model's own are never read.
        if (!logits || logits->shape().size() != 4 || logits->shape()[1] < n || logits->shape()[2] < 1)
            throw ASRError::processingFailed("Speculative joint_noencproj_batched failed");
        std::optional<std::int64_t> stop;
        std::int64_t chosen = config_.blankIdx;
        for (std::int64_t row = 0; row < n; ++row) {
            chosen = chooseInRow(*logits, row);
            if (chosen != config_.blankIdx) {
                stop = row;
                break;
            }
        }
        ++specWindowsTotal_;
        if (!stop) {
            ++specWindowsAllBlank_;
            t += n;
            continue;
        }
        ++specWindowsHitNonBlank_;
        const std::int64_t frame = t + *stop;
        emitToken({chosen, *hOut, *cOut}, frame, token, h, c, newTokens);
        drainFrame(encoded, encoderProj, frame, token, h, c, newTokens);
        t = frame + 1;
    }
}

// The rest of a frame where the window found a token, by the per-frame step: up to nine more.
void StreamingNemotronMultilingualAsrManager::drainFrame(const MultiArray& encoded, const MultiArray& encoderProj,
                                                         std::int64_t frame, std::int32_t& token, MultiArray& h,
                                                         MultiArray& c, std::vector<std::int64_t>& newTokens) {
    static const StepFailures drainFailures{"Drain B3+B1 failed", "Drain B2 failed", "Drain B1 failed",
                                            "Drain decoder failed", "Drain joint failed", false};
    MultiArray encoderStep;
    if (encoderStepBuf_) {
        fillEncoderStep(*encoderStepBuf_, encoded, frame);
        encoderStep = *encoderStepBuf_;
    } else {
        encoderStep = extractEncoderStep(encoded, frame);
    }
    std::optional<MultiArray> projectedStep;
    if (models_.decoderJointNoEncProj) {
        if (encoderProjStepBuf_) {
            fillEncoderProjStep(*encoderProjStepBuf_, encoderProj, frame);
            projectedStep = *encoderProjStepBuf_;
        } else {
            projectedStep = extractEncoderProjStep(encoderProj, frame);
        }
    }
    for (int symbols = 0; symbols < maxSymbolsPerFrame - 1; ++symbols) {
        const StepResult step = decodeStep(token, h, c, encoderStep, projectedStep, true, drainFailures);
        if (step.token == config_.blankIdx) return;
        emitToken(step, frame, token, h, c, newTokens);
    }
}

std::optional<std::string> StreamingNemotronMultilingualAsrManager::tokenizerPiece(
    std::int64_t token, const NemotronMultilingualTokenizer& tokenizer) {
    const NemotronMultilingualDecoded decoded = tokenizer.decode({token});
    if (decoded.detectedLanguage) return "<" + *decoded.detectedLanguage + ">";
    if (decoded.text.empty()) return std::nullopt;
    return decoded.text;
}

}  // namespace kestrune::asr
