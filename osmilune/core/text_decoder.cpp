#include "osmilune/core/text_decoder.hpp"

#include "osmilune/core/constants.hpp"
#include "osmilune/core/model_feature_providers.hpp"
#include "osmilune/core/model_prediction.hpp"
#include "osmilune/core/text/greedy_token_sampler.hpp"
#include "osmilune/core/text/suppress_blank_filter.hpp"
#include "osmilune/core/text/suppress_tokens_filter.hpp"
#include "osmilune/core/text/timestamp_rules_filter.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/utilities/absolute_time.hpp"
#include "osmilune/utilities/low_priority_worker.hpp"
#include "osmilune/utilities/text_utilities.hpp"
#include "platform/base/date.hpp"
#include "platform/base/locked_field.hpp"
#include "platform/base/uuid.hpp"
#include "platform/ml/finite_values.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/core/model_utilities.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>

namespace osmilune {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr std::size_t maxPreviousTextTokens = 111;
// One less than the decoder's token context of 224.
constexpr std::int64_t maxLoopCount = 223;

using Clock = std::chrono::steady_clock;

std::string languageCode(const WhisperTokenizer& tokenizer, std::int64_t token) {
    return Constants::trimmingSpecialTokenCharacters(tokenizer.decode({token}));
}

float mean(const std::vector<float>& values) {
    if (values.empty()) return 0.0f;
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

// Positions the loop may reach: S - 1, since each step also writes the masks at t + 1.
std::int64_t cachePositions(const DecodingInputs& inputs) {
    const auto& shape = inputs.keyCache.shape();
    if (shape.size() != 4) return 0;
    return std::min({shape[3], inputs.kvCacheUpdateMask.count(), inputs.decoderKeyPaddingMask.count()});
}

WhisperError invalidModelOutput() { return WhisperError::decodingFailed("Invalid model output"); }

bool isHalf(const MultiArray& array) {
    return array.valid() && array.dataType() == MultiArrayDataType::Float16;
}

// Every dimension but `except` holds at least index 0.
bool holdsFirstIndex(const MultiArray& array, std::size_t except) {
    const auto& shape = array.shape();
    for (std::size_t d = 0; d < shape.size(); ++d) {
        if (d != except && shape[d] < 1) return false;
    }
    return true;
}

}  // namespace

// ---- Shared decoder operations

DecodingInputs TextDecoding::prepareDecoderInputs(const std::vector<std::int64_t>& prompt) const {
    const auto embedDim = kvCacheEmbedDim();
    if (!embedDim) throw WhisperError::prepareDecoderInputsFailed("Unable to determine kvCacheEmbedDim");
    const auto sequenceLength = kvCacheMaxSequenceLength();
    if (!sequenceLength) throw WhisperError::prepareDecoderInputsFailed("Unable to determine kvCacheMaxSequenceLength");
    const auto encoderFrames = windowSize();
    if (!encoderFrames) throw WhisperError::prepareDecoderInputsFailed("Unable to determine encoderOutputDim");
    return DecodingInputs::create(prompt, *embedDim, *sequenceLength, *encoderFrames);
}

DecodingInputs& TextDecoding::prefillDecoderInputs(DecodingInputs& decoderInputs,
                                                   const std::optional<DecodingOptions>& options) const {
    const auto words = tokenizer();
    if (!words) throw WhisperError::tokenizerUnavailable("Tokenizer is unavailable");
    const SpecialTokens& special = words->specialTokens();
    std::vector<std::int64_t> prompt{special.startOfTranscriptToken};
    if (options) {
        if (isModelMultilingual()) {
            const std::string language = options->language.value_or("en");
            prompt.push_back(words->convertTokenToId("<|" + language + "|>").value_or(special.englishToken));
            const char* task = options->task == DecodingTask::translate ? "<|translate|>" : "<|transcribe|>";
            prompt.push_back(words->convertTokenToId(task).value_or(special.transcribeToken));
        }
        prompt.push_back(options->withoutTimestamps ? special.noTimestampsToken : special.timeTokenBegin);

        if (options->promptTokens) {
            const auto& previous = *options->promptTokens;
            const std::size_t skipped = previous.size() > maxPreviousTextTokens ? previous.size() - maxPreviousTextTokens : 0;
            std::vector<std::int64_t> kept;
            for (std::size_t i = skipped; i < previous.size(); ++i) {
                if (previous[i] < special.specialTokenBegin) kept.push_back(previous[i]);
            }
            if (!kept.empty()) {
                kept.insert(kept.begin(), special.startOfPreviousToken);
                prompt.insert(prompt.begin(), kept.begin(), kept.end());
            }
        }
        if (options->prefixTokens) {
            const auto& prefix = *options->prefixTokens;
            const auto room = static_cast<std::size_t>(
                std::min<std::int64_t>(112, std::max<std::int64_t>(0, 222 - static_cast<std::int64_t>(prompt.size()))));
            const std::size_t skipped = prefix.size() > room ? prefix.size() - room : 0;
            for (std::size_t i = skipped; i < prefix.size(); ++i) {
                if (prefix[i] < special.specialTokenBegin) prompt.push_back(prefix[i]);
            }
        }
    }
    decoderInputs.initialPrompt = std::move(prompt);
    decoderInputs.kvCacheUpdateMask.setValue(0, 1);
    decoderInputs.decoderKeyPaddingMask.setValue(0, 0);
    return decoderInputs;
}

void TextDecoding::updateKVCache(const MultiArray& keyTensor, const MultiArray& keySlice, const MultiArray& valueTensor,
                                 const MultiArray& valueSlice, std::int64_t insertAtIndex) {
    if (!isHalf(keyTensor) || !isHalf(keySlice) || !isHalf(valueTensor) || !isHalf(valueSlice)) {
        throw invalidModelOutput();
    }
    const auto& cacheShape = keyTensor.shape();
    const auto& sliceShape = keySlice.shape();
    // The value slice is read at the key slice's offsets: both need one layout.
    if (cacheShape.size() != 4 || sliceShape.size() != 4 || valueTensor.shape() != cacheShape ||
        valueSlice.shape() != sliceShape || valueSlice.strides() != keySlice.strides()) {
        throw invalidModelOutput();
    }
    const std::int64_t channels = cacheShape[1];
    const std::int64_t positions = sliceShape[3];
    if (!holdsFirstIndex(keyTensor, 1) || !holdsFirstIndex(keySlice, 3) || sliceShape[1] < channels ||
        insertAtIndex < 0 || insertAtIndex > cacheShape[3] - positions) {
        throw invalidModelOutput();
    }
    auto* keys = keyTensor.data<platform::ml::Float16>();
    auto* values = valueTensor.data<platform::ml::Float16>();
    const auto* keyUpdates = keySlice.data<platform::ml::Float16>();
    const auto* valueUpdates = valueSlice.data<platform::ml::Float16>();
    const auto& keyStrides = keyTensor.strides();
    const auto& valueStrides = valueTensor.strides();
    const auto& sliceStrides = keySlice.strides();
    // A step writes one position of E channels: a few thousand 2-byte copies, faster in
    // one loop than spread over threads.
    for (std::int64_t i = 0; i < channels; ++i) {
        for (std::int64_t j = 0; j < positions; ++j) {
            const std::int64_t p = insertAtIndex + j;
            const std::int64_t from = i * sliceStrides[1] + j * sliceStrides[3];
            keys[i * keyStrides[1] + p * keyStrides[3]] = keyUpdates[from];
            values[i * valueStrides[1] + p * valueStrides[3]] = valueUpdates[from];
        }
    }
}

void TextDecoding::updateAlignmentWeights(const MultiArray& alignmentTensor, const MultiArray& alignmentSlice,
                                          std::int64_t insertAtIndex) {
    if (!isHalf(alignmentTensor) || !isHalf(alignmentSlice)) throw invalidModelOutput();
    const auto& shape = alignmentTensor.shape();
    const auto& sliceShape = alignmentSlice.shape();
    if (shape.size() != 2 || sliceShape.size() != 2 || sliceShape[0] < 1 || sliceShape[1] < shape[1] ||
        insertAtIndex < 0 || insertAtIndex + 1 >= shape[0]) {
        throw invalidModelOutput();
    }
    auto* rows = alignmentTensor.data<platform::ml::Float16>();
    const auto* slice = alignmentSlice.data<platform::ml::Float16>();
    const auto& strides = alignmentTensor.strides();
    const std::int64_t row = insertAtIndex + 1;
    for (std::int64_t j = 0; j < shape[1]; ++j) {
        rows[row * strides[0] + j * strides[1]] = slice[j * alignmentSlice.strides()[1]];
    }
}

// ---- TextDecoder

std::shared_ptr<const WhisperTokenizer> TextDecoder::tokenizer() const {
    return platform::lockedCopy(lock_, tokenizer_);
}

void TextDecoder::setTokenizer(std::shared_ptr<const WhisperTokenizer> tokenizer) {
    platform::lockedStore(lock_, tokenizer_, std::move(tokenizer));
}

bool TextDecoder::isModelMultilingual() const { return platform::lockedCopy(lock_, isModelMultilingual_); }

void TextDecoder::setIsModelMultilingual(bool multilingual) {
    platform::lockedStore(lock_, isModelMultilingual_, multilingual);
}

std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> TextDecoder::logitsFilters() const {
    return platform::lockedCopy(lock_, logitsFilters_);
}

void TextDecoder::setLogitsFilters(std::optional<std::vector<std::shared_ptr<LogitsFiltering>>> filters) {
    platform::lockedStore(lock_, logitsFilters_, std::move(filters));
}

std::shared_ptr<const LanguageLogitsFilter> TextDecoder::languageLogitsFilter() const {
    return platform::lockedCopy(lock_, languageLogitsFilter_);
}

void TextDecoder::setLanguageLogitsFilter(std::shared_ptr<const LanguageLogitsFilter> filter) {
    platform::lockedStore(lock_, languageLogitsFilter_, std::move(filter));
}

bool TextDecoder::supportsWordTimestamps() const {
    return tarvenic::ModelUtilities::getModelOutputDimension(model(), "alignment_heads_weights", 0).has_value();
}

std::optional<std::int64_t> TextDecoder::logitsSize() const {
    return tarvenic::ModelUtilities::getModelOutputDimension(model(), "logits", 2);
}

std::optional<std::int64_t> TextDecoder::kvCacheEmbedDim() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "key_cache", 1);
}

std::optional<std::int64_t> TextDecoder::kvCacheMaxSequenceLength() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "key_cache", 3);
}

std::optional<std::int64_t> TextDecoder::windowSize() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "encoder_output_embeds", 3);
}

std::optional<std::int64_t> TextDecoder::embedSize() const {
    return tarvenic::ModelUtilities::getModelInputDimension(model(), "encoder_output_embeds", 1);
}

void TextDecoder::unloadModel() {
    WhisperMLModel::unloadModel();
    setLanguageLogitsFilter(nullptr);
}

std::optional<std::pair<std::optional<MultiArray>, std::optional<DecodingCache>>> TextDecoder::predictLogits(
    const MultiArray& inputIds, const MultiArray& cacheLength, const MultiArray& keyCache, const MultiArray& valueCache,
    const MultiArray& kvCacheUpdateMask, const MultiArray& encoderOutputEmbeds, const MultiArray& decoderKeyPaddingMask,
    std::stop_token stopToken) {
    const auto loaded = model();
    if (!loaded) return std::nullopt;
    const TextDecoderInput input(inputIds, cacheLength, keyCache, valueCache, kvCacheUpdateMask, encoderOutputEmbeds,
                                 decoderKeyPaddingMask);
    throwIfStopped(stopToken);
    const TextDecoderOutput output(platform::ml::finitePrediction(*loaded, input));
    noteKeptShortfall(loaded);
    auto logits = output.optional("logits");
    DecodingCache cache{output.optional("key_cache_updates"), output.optional("value_cache_updates"),
                        output.optional("alignment_heads_weights")};
    // Logits without both slices would leave the cache behind the tokens.
    if (logits && (!cache.keyCache || !cache.valueCache)) throw invalidModelOutput();
    return std::make_pair(std::move(logits), std::optional<DecodingCache>(std::move(cache)));
}

void TextDecoder::noteKeptShortfall(const std::shared_ptr<const platform::ml::Model>& model) {
    const auto shortfall = model->keptShortfall();
    if (shortfall.entryBytes == 0) return;
    {
        std::lock_guard guard(lock_);
        if (shortfallNoted_.lock() == model) return;
        shortfallNoted_ = model;
    }
    auto megabytes = [](std::size_t bytes) { return tarvenic::Logging::describe(std::round(double(bytes) / 1e5) / 10); };
    tarvenic::Logging::error("Text decoder: what a step computes from the window (" + megabytes(shortfall.entryBytes) +
                             " MB) does not fit beside the " + megabytes(shortfall.keptBytes) + " MB the model keeps (" +
                             megabytes(shortfall.allowanceBytes) + " MB at most); steps compute it again");
}

TextDecoderMLMultiArrayOutputType TextDecoder::predictLogits(const TextDecoderMLMultiArrayInputType& inputs,
                                                             std::stop_token stopToken) {
    auto step = predictLogits(inputs.inputIds, inputs.cacheLength, inputs.keyCache, inputs.valueCache,
                              inputs.kvCacheUpdateMask, inputs.encoderOutputEmbeds, inputs.decoderKeyPaddingMask,
                              std::move(stopToken));
    if (!step) return {};
    return {std::move(step->first), std::move(step->second)};
}

// ---- Decode loop

std::vector<std::shared_ptr<LogitsFiltering>> TextDecoder::createLogitsFilters(const DecodingOptions& options,
                                                                               std::int64_t initialPromptIndex,
                                                                               const WhisperTokenizer& tokenizer) const {
    std::vector<std::shared_ptr<LogitsFiltering>> filters = logitsFilters().value_or(
        std::vector<std::shared_ptr<LogitsFiltering>>{});
    const SpecialTokens& special = tokenizer.specialTokens();
    if (options.suppressBlank) filters.push_back(std::make_shared<SuppressBlankFilter>(special, initialPromptIndex));
    if (!options.suppressTokens.empty()) {
        std::vector<std::int64_t> textTokens;
        for (std::int64_t token : options.suppressTokens) {
            if (token < special.specialTokenBegin) textTokens.push_back(token);
        }
        filters.push_back(std::make_shared<SuppressTokensFilter>(std::move(textTokens)));
    }
    if (!options.withoutTimestamps) {
        std::optional<std::int64_t> maxInitialTimestampIndex;
        if (options.maxInitialTimestamp) {
            // Clamped: the quotient of a huge or non-finite time has no index.
            const float steps = *options.maxInitialTimestamp / 0.02f;
            constexpr float limit = 9223372036854775808.0f;  // 2^63
            maxInitialTimestampIndex = std::isnan(steps)    ? 0
                                       : steps >= limit     ? std::numeric_limits<std::int64_t>::max()
                                       : steps <= -limit    ? std::numeric_limits<std::int64_t>::min()
                                                            : static_cast<std::int64_t>(steps);
        }
        filters.push_back(std::make_shared<TimestampRulesFilter>(special, initialPromptIndex, maxInitialTimestampIndex,
                                                                 isModelMultilingual()));
    }
    return filters;
}

void TextDecoder::debugCaches(const DecodingInputs& inputs, std::int64_t) {
    if (!tarvenic::Logging::isLoggingEnabled(tarvenic::Logging::LogLevel::debug)) return;
    const auto element = [](const MultiArray& array, std::int64_t index) {
        return index < array.count() ? array.value(index) : 0.0;
    };
    char line[160];
    tarvenic::Logging::debug("--------------- DECODER INPUTS DEBUG ---------------");
    std::snprintf(line, sizeof line, "Cache Length: %2.0f Input Token: %4.0f", element(inputs.cacheLength, 0),
                  element(inputs.inputIds, 0));
    tarvenic::Logging::debug(line);
    tarvenic::Logging::debug("Key Cache | Val Cache | Align Cache | Update Mask | Decoder Mask | Position");
    const auto& alignmentShape = inputs.alignmentWeights.shape();
    const std::int64_t rowLength = alignmentShape.size() == 2 ? alignmentShape[1] : 0;
    for (std::int64_t i = 0; i < 4; ++i) {
        std::snprintf(line, sizeof line, "%9.6f | %9.6f | %9.6f | %11.0f | %12.0f | %d", element(inputs.keyCache, i),
                      element(inputs.valueCache, i), element(inputs.alignmentWeights, i * rowLength),
                      element(inputs.kvCacheUpdateMask, i), element(inputs.decoderKeyPaddingMask, i),
                      static_cast<int>(i));
        tarvenic::Logging::debug(line);
    }
}

DecodingResult TextDecoder::decodeText(const MultiArray& encoderOutput, DecodingInputs& inputs, TokenSampling& sampler,
                                       const DecodingOptions& options, const TranscriptionCallback& callback,
                                       std::stop_token stopToken) {
    using tarvenic::Logging;
    const auto words = tokenizer();
    if (!words) throw WhisperError::tokenizerUnavailable("Tokenizer is unavailable");
    if (inputs.initialPrompt.empty()) {
        throw WhisperError::prepareDecoderInputsFailed("Initial prompt must not be empty");
    }
    const SpecialTokens& special = words->specialTokens();
    const auto promptLength = static_cast<std::int64_t>(inputs.initialPrompt.size());
    std::vector<std::int64_t> tokens = inputs.initialPrompt;
    std::vector<float> logProbs(tokens.size(), 0.0f);
    std::int64_t nextToken = tokens.back();
    // Alignment rows count from the first start-of-transcript token, so row k belongs to the
    // k-th result token even behind a previous-text prompt.
    const auto transcriptStart = static_cast<std::int64_t>(
        std::find(tokens.begin(), tokens.end(), special.startOfTranscriptToken) - tokens.begin());
    const std::int64_t alignmentOffset = transcriptStart < promptLength ? transcriptStart : 0;

    const auto filters = createLogitsFilters(options, promptLength, *words);
    // The sample length is clamped so the sum cannot overflow; the cache caps the count too,
    // since each step writes the masks one position ahead.
    const std::int64_t sampleLength = std::clamp<std::int64_t>(options.sampleLength, -1'000'000, maxLoopCount + 1);
    const std::int64_t loopCount = std::max<std::int64_t>(
        0, std::min({promptLength - 1 + sampleLength, maxLoopCount, cachePositions(inputs) - 1}));
    Logging::debug("Running main loop for a maximum of " + std::to_string(loopCount) + " iterations");

    // Per-step lines decode tokens: only built when someone reads them.
    const bool debugging = Logging::isLoggingEnabled(Logging::LogLevel::debug);
    const std::string windowId = platform::Uuid::random().toString();
    earlyStopActor->set(false, windowId);
    // The callback's jobs may hold references the caller frees once this returns (or
    // throws): the window ends when its last progress job has run.
    struct LastProgressJob {
        std::uint64_t ticket = 0;  // none posted: tickets count from 1
        void wait() {
            if (ticket) LowPriorityWorker::shared().waitUntilDone(ticket);
            ticket = 0;
        }
        ~LastProgressJob() { wait(); }
    } lastProgressJob;
    bool alignmentSeen = false;
    bool isFirstTokenLogProbTooLow = false;
    TranscriptionTimings timings;

    for (std::int64_t t = 0; t < loopCount; ++t) {
        const auto stepStart = Clock::now();
        if (t < promptLength) {
            if (t == promptLength - 1 && tokens[t] >= special.timeTokenBegin && nextToken >= special.timeTokenBegin) {
                // The model's own timestamp for the prompt's last position replaces the prompt's.
                tokens[t] = nextToken;
                if (debugging) Logging::debug("Skipping prompt tokenIndex: " + std::to_string(t) + ", token: " +
                               std::to_string(nextToken) + ", text: " + words->decode({nextToken}));
            } else {
                nextToken = tokens[t];
                if (debugging) Logging::debug("Forcing prompt tokenIndex: " + std::to_string(t) + ", token: " +
                               std::to_string(nextToken) + ", text: " + words->decode({nextToken}));
            }
        }
        const bool isFirstSampledStep = t == promptLength - 1;
        inputs.inputIds.setValue(0, static_cast<double>(nextToken));
        inputs.cacheLength.setValue(0, static_cast<double>(t));
        if (t <= 3) debugCaches(inputs, t);

        const auto predictionStart = Clock::now();
        if (!encoderOutput.valid()) throw WhisperError::prepareDecoderInputsFailed("Input must be MLMultiArray");
        const auto output = predictLogits(
            TextDecoderMLMultiArrayInputType{inputs.inputIds, inputs.cacheLength, inputs.keyCache, inputs.valueCache,
                                             inputs.kvCacheUpdateMask, encoderOutput, inputs.decoderKeyPaddingMask},
            stopToken);
        if (!output.logits) throw WhisperError::decodingLogitsFailed("Unable to decode logits");
        timings.decodingPredictions += secondsSince(predictionStart);

        const auto filteringStart = Clock::now();
        MultiArray logits = *output.logits;
        for (const auto& filter : filters) logits = filter->filterLogits(logits, tokens);
        timings.decodingFiltering += secondsSince(filteringStart);

        const auto samplingStart = Clock::now();
        const SamplingResult sampled = sampler.update(tokens, logits, logProbs);
        nextToken = sampled.tokens.back();
        const float nextLogProb = sampled.logProbs.back();
        if (debugging) Logging::debug("Predicted next tokenIndex: " + std::to_string(t + 1) + ", token: " + std::to_string(nextToken) +
                       ", text: " + words->decode({nextToken}));
        timings.decodingSampling += secondsSince(samplingStart);

        const bool tooImprobable = isFirstSampledStep && options.firstTokenLogProbThreshold &&
                                   nextLogProb < *options.firstTokenLogProbThreshold;
        const bool completed = sampled.completed && t >= promptLength - 1;
        const bool contextFull = static_cast<std::int64_t>(tokens.size()) >= maxLoopCount;
        if (tooImprobable || completed || contextFull) {
            isFirstTokenLogProbTooLow = tooImprobable;
            timings.decodingNonPrediction += secondsSince(filteringStart);
            timings.decodingLoop += secondsSince(stepStart);
            timings.totalDecodingLoops += 1;
            break;
        }
        if (t >= promptLength - 1) {
            tokens.push_back(nextToken);
            logProbs.push_back(nextLogProb);
        }

        const auto cachingStart = Clock::now();
        if (!output.cache || !output.cache->keyCache || !output.cache->valueCache) {
            throw WhisperError::decodingFailed("Invalid model output");
        }
        updateKVCache(inputs.keyCache, *output.cache->keyCache, inputs.valueCache, *output.cache->valueCache, t);
        inputs.decoderKeyPaddingMask.setValue(t + 1, 0);
        inputs.kvCacheUpdateMask.setValue(t, 0);
        inputs.kvCacheUpdateMask.setValue(t + 1, 1);
        if (output.cache->alignmentWeights) {
            if (t >= alignmentOffset) {
                updateAlignmentWeights(inputs.alignmentWeights, *output.cache->alignmentWeights, t - alignmentOffset);
            }
            alignmentSeen = true;
        }
        timings.decodingKvCaching += secondsSince(cachingStart);
        timings.totalKVUpdateRuns += 1;

        if (callback) {
            std::vector<std::int64_t> shown;
            if (options.skipSpecialTokens) {
                std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(shown),
                             [&](std::int64_t token) { return token < special.specialTokenBegin; });
            }
            TranscriptionProgress progress{timings,
                                           words->decode(options.skipSpecialTokens ? shown : tokens),
                                           tokens,
                                           std::nullopt,
                                           mean(logProbs),
                                           TextUtilities::compressionRatio(tokens),
                                           0};
            const bool sampledStep = t >= promptLength - 1;
            lastProgressJob.ticket = LowPriorityWorker::shared().post(
                [callback, progress = std::move(progress), actor = earlyStopActor, windowId, sampledStep] {
                    const std::optional<bool> answer = callback(progress);
                    if (answer == false && sampledStep) {
                        tarvenic::Logging::debug("Early stopping");
                        actor->set(true, windowId);
                    }
                });
        }

        timings.decodingNonPrediction += secondsSince(filteringStart);
        timings.decodingLoop += secondsSince(stepStart);
        timings.totalDecodingLoops += 1;
        if (t == 0) {
            Logging::debug("Found first token at: " + platform::formatIso8601WithFraction(std::chrono::system_clock::now()));
            timings.firstTokenTime = absoluteTimeNow();
        }
        if (earlyStopActor->get(windowId)) break;
    }

    lastProgressJob.wait();  // a late early-stop answer must not outlive the window's flag
    if (!earlyStopActor->remove(windowId)) Logging::error("Early stop flag not found for window: " + windowId);
    const DecodingCache cache{inputs.keyCache, inputs.valueCache,
                              alignmentSeen ? std::optional<MultiArray>(inputs.alignmentWeights) : std::nullopt};
    const SamplingResult finalized = sampler.finalize(tokens, logProbs);

    // From the first start-of-transcript token through the first end token after it.
    const auto& all = finalized.tokens;
    const auto startIt = std::find(all.begin(), all.end(), special.startOfTranscriptToken);
    const std::size_t start = startIt == all.end() ? 0 : static_cast<std::size_t>(startIt - all.begin());
    const auto endIt = std::find(all.begin() + static_cast<std::ptrdiff_t>(std::min(start, all.size())), all.end(),
                                 special.endToken);
    const std::size_t end = endIt == all.end() ? all.size() : static_cast<std::size_t>(endIt - all.begin()) + 1;

    DecodingResult result;
    std::vector<float> keptLogProbs;
    for (std::size_t i = start; i < end; ++i) {
        const float logProb = i < finalized.logProbs.size() ? finalized.logProbs[i] : 0.0f;
        result.tokens.push_back(all[i]);
        result.tokenLogProbs.push_back({{all[i], logProb}});
        keptLogProbs.push_back(logProb);
    }
    result.avgLogProb = mean(keptLogProbs);

    if (options.language) {
        result.language = *options.language;
        result.languageProbs = {{*options.language, 0.0f}};
    } else {
        result.language = std::string(Constants::defaultLanguageCode);
        result.languageProbs = {{result.language, 0.0f}};
        const auto& languages = words->allLanguageTokens();
        for (std::size_t i = 0; i < result.tokens.size(); ++i) {
            if (languages.contains(result.tokens[i])) {
                result.language = languageCode(*words, result.tokens[i]);
                result.languageProbs = {{result.language, keptLogProbs[i]}};
                break;
            }
        }
    }
    std::vector<std::int64_t> textTokens;
    std::copy_if(result.tokens.begin(), result.tokens.end(), std::back_inserter(textTokens),
                 [&](std::int64_t token) { return token < special.specialTokenBegin; });
    result.compressionRatio = TextUtilities::compressionRatio(textTokens);
    const auto* greedy = dynamic_cast<const GreedyTokenSampler*>(&sampler);
    result.temperature = greedy ? tarvenic::rounded(static_cast<float>(greedy->temperature), 3) : options.temperature;
    result.text = words->decode(result.tokens);
    Logging::debug("Completed window: " + result.text);
    result.noSpeechProb = 0;
    result.cache = cache;
    result.timings = timings;
    result.fallback =
        DecodingFallback::make(options, isFirstTokenLogProbTooLow, 0.0f, result.compressionRatio, result.avgLogProb);
    return result;
}

// ---- Language detection step

std::shared_ptr<const LanguageLogitsFilter> TextDecoder::languageFilter(const WhisperTokenizer& tokenizer,
                                                                        std::int64_t logitsDim) {
    std::lock_guard guard(lock_);
    if (!languageLogitsFilter_) {
        languageLogitsFilter_ = std::make_shared<LanguageLogitsFilter>(tokenizer.allLanguageTokens(), logitsDim, 0);
    }
    return languageLogitsFilter_;
}

DecodingResult TextDecoder::detectLanguage(const MultiArray& encoderOutput, DecodingInputs& inputs,
                                           TokenSampling& sampler, const DecodingOptions&, platform::ml::Float16,
                                           std::stop_token stopToken) {
    using tarvenic::Logging;
    const auto words = tokenizer();
    if (!words) throw WhisperError::tokenizerUnavailable("Tokenizer is unavailable");
    const auto logitsDim = logitsSize();
    if (!logitsDim) throw WhisperError::modelsUnavailable("Failed to read logits size from model");
    const std::int64_t startOfTranscript = words->specialTokens().startOfTranscriptToken;
    const std::vector<std::int64_t> prompt{startOfTranscript};
    const auto filter = languageFilter(*words, *logitsDim);
    inputs.inputIds.setValue(0, static_cast<double>(startOfTranscript));
    inputs.cacheLength.setValue(0, 0);

    TranscriptionTimings timings;
    const auto predictionStart = Clock::now();
    Logging::debug("Detecting language...");
    if (!encoderOutput.valid()) throw WhisperError::prepareDecoderInputsFailed("Input must be MLMultiArray");
    const auto output = predictLogits(
        TextDecoderMLMultiArrayInputType{inputs.inputIds, inputs.cacheLength, inputs.keyCache, inputs.valueCache,
                                         inputs.kvCacheUpdateMask, encoderOutput, inputs.decoderKeyPaddingMask},
        stopToken);
    if (!output.logits) {
        Logging::error("Unable to decode logits");
        throw WhisperError::decodingLogitsFailed("Unable to decode logits from the model output");
    }
    timings.decodingPredictions = secondsSince(predictionStart);

    const MultiArray logits = filter->filterLogits(*output.logits, prompt);
    const auto samplingStart = Clock::now();
    const SamplingResult sampled = sampler.update(prompt, logits, {0.0f});
    timings.decodingSampling = secondsSince(samplingStart);

    DecodingResult result;
    const auto& languages = words->allLanguageTokens();
    for (std::size_t i = 0; i < sampled.tokens.size(); ++i) {
        if (languages.contains(sampled.tokens[i])) {
            result.languageProbs[languageCode(*words, sampled.tokens[i])] =
                i < sampled.logProbs.size() ? sampled.logProbs[i] : 0.0f;
        }
    }
    const std::string detected = languageCode(*words, sampled.tokens.back());
    if (Constants::languageCodes().contains(detected)) {
        Logging::debug("Detected language: " + detected);
        result.language = detected;
    } else {
        result.language = std::string(Constants::defaultLanguageCode);
        Logging::error("Detected language " + detected + " is not supported, defaulting to " + result.language);
    }
    result.timings = timings;
    return result;
}

}  // namespace osmilune
