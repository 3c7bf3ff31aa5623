#include "osmilune/core/transcribe_task.hpp"

#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/model_prediction.hpp"
#include "osmilune/core/text/greedy_token_sampler.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/utilities/absolute_time.hpp"
#include "osmilune/utilities/signposts.hpp"
#include "platform/base/number_description.hpp"
#include "platform/base/sample_count.hpp"
#include "platform/ml/kept_values_hold.hpp"
#include "platform/ml/reuse_tally.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/url_error.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace osmilune {

namespace {

using Clock = std::chrono::steady_clock;
using platform::ml::Float16;
using tarvenic::Logging;

// The models' rate in the precision the window positions are computed in.
constexpr float modelRate = static_cast<float>(Constants::sampleRate);

// The value in printf's "%.<digits>g" form.
std::string significantDigits(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// Whether a decimal read as a half, rounded to nearest or toward zero, is `half`: a
// schedule entry such as 0.599609375 reads as "0.6".
bool readsBackAs(double value, Float16 half) {
    const Float16 nearest(static_cast<float>(value));
    if (nearest == half) return true;
    if (std::abs(static_cast<double>(static_cast<float>(nearest))) <= std::abs(value) || (nearest.bits & 0x7fff) == 0) {
        return false;
    }
    return Float16::fromBits(static_cast<std::uint16_t>(nearest.bits - 1)) == half;
}

std::string tokenTexts(const WhisperTokenizer& tokenizer, const std::vector<std::int64_t>& tokens) {
    std::string text = "[";
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        text += (i ? ", \"" : "\"") + tokenizer.convertIdToToken(tokens[i]).value_or("") + "\"";
    }
    return text + "]";
}

// The decoder's cache may be shorter than the usual token context.
void resetForNextWindow(DecodingInputs& inputs) {
    const auto& shape = inputs.keyCache.shape();
    const std::int64_t cacheLength = shape.empty() ? Constants::maxTokenContext : shape.back();
    inputs.reset(std::min(Constants::maxTokenContext, cacheLength));
}

// A window stage's output; an empty one fails the run with `nilMessage`.
template <class Output>
Output required(std::optional<Output> output, const char* nilMessage) {
    if (!output) throw WhisperError::transcriptionFailed(nilMessage);
    return std::move(*output);
}

// Runs one stage of a window and adds its time and its run to the stage's two counters; a
// stage that throws counts neither.
template <class Stage>
auto timedStage(double& seconds, double& runs, Stage&& stage) {
    const auto start = Clock::now();
    auto output = std::forward<Stage>(stage)();
    seconds += secondsSince(start);
    runs += 1;
    return output;
}

void logPipelineStart() {
    const std::time_t now = std::time(nullptr);
    char date[64];
    // Window loops run concurrently: gmtime's shared buffer would be a race.
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S +0000", &utc);
    Logging::debug("Starting pipeline at: " + std::string(date));
}

// Clamps the clips into the array, whose samples are all there are to copy, and logs them as
// they were asked for; returns the samples they cover.
std::int64_t clampSeekClips(std::vector<std::pair<std::int64_t, std::int64_t>>& seekClips, std::int64_t contentFrames) {
    std::string clipsText = "[";
    std::int64_t total = 0;
    for (std::size_t i = 0; i < seekClips.size(); ++i) {
        auto& [start, end] = seekClips[i];
        clipsText += (i ? ", (" : "(") + std::to_string(start) + ", " + std::to_string(end) + ")";
        start = std::clamp<std::int64_t>(start, 0, contentFrames);
        end = std::clamp<std::int64_t>(end, 0, contentFrames);
        if (start < end) total += end - start;
    }
    Logging::debug("Decoding seek clips: " + clipsText + "]");
    return total;
}

// The caller's callback with the window's id in every report.
TranscriptionCallback reportingWindow(const WindowLoop::ProgressCallback& callback, std::int64_t windowId) {
    return [callback, windowId](const TranscriptionProgress& progress) {
        if (!callback) return std::optional<bool>();
        auto report = progress;
        report.windowId = windowId;
        return callback(report);
    };
}

void logWordTimings(const std::vector<TranscriptionSegment>& segments) {
    Logging::debug("Word timestamps:");
    for (const auto& segment : segments) {
        for (const auto& word : segment.words.value_or(std::vector<WordTiming>{})) {
            Logging::debug("[" + significantDigits(word.start, 3) + " -> " + significantDigits(word.end, 3) +
                           "] prob: " + Logging::describe(word.probability) + ", word: " + word.word);
        }
    }
}

void logWindowSegments(const std::vector<TranscriptionSegment>& segments) {
    Logging::debug("Segments for window:");
    for (const auto& segment : segments) {
        Logging::debug("[" + platform::fixedText(segment.start, 2) + " --> " + platform::fixedText(segment.end, 2) +
                       "] " + segment.text);
    }
}

}  // namespace

TranscribeTask::TranscribeTask(TranscriptionTimings currentTimings, std::shared_ptr<tarvenic::hub::Progress> progress,
                               std::shared_ptr<AudioProcessing> audioProcessor,
                               std::shared_ptr<AudioEncoding> audioEncoder,
                               std::shared_ptr<FeatureExtracting> featureExtractor,
                               std::shared_ptr<SegmentSeeking> segmentSeeker, std::shared_ptr<TextDecoding> textDecoder,
                               std::shared_ptr<const WhisperTokenizer> tokenizer)
    : timings_(currentTimings),
      progress_(progress ? std::move(progress) : std::make_shared<tarvenic::hub::Progress>(0)),
      audioProcessor_(audioProcessor ? std::move(audioProcessor) : std::make_shared<AudioProcessor>()),
      audioEncoder_(std::move(audioEncoder)),
      featureExtractor_(std::move(featureExtractor)),
      segmentSeeker_(std::move(segmentSeeker)),
      textDecoder_(std::move(textDecoder)),
      tokenizer_(std::move(tokenizer)) {}

std::vector<Float16> TranscribeTask::temperatureSchedule(const DecodingOptions& options) {
    const float start = static_cast<float>(Float16(options.temperature));
    const float increment = static_cast<float>(Float16(options.temperatureIncrementOnFallback));
    const std::int64_t count = std::max<std::int64_t>(options.temperatureFallbackCount, 0);
    std::vector<Float16> schedule;
    for (std::int64_t i = 0; i <= count; ++i) {
        const float step = static_cast<float>(Float16(static_cast<float>(i)));
        const float product = static_cast<float>(Float16(increment * step));
        schedule.push_back(Float16(start + product));
    }
    return schedule;
}

std::string TranscribeTask::describeTemperatures(const std::vector<Float16>& temperatures) {
    std::string text = "[";
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
        const float value = static_cast<float>(temperatures[i]);
        std::string shortest;
        for (int digits = 1; digits <= 9; ++digits) {
            shortest = significantDigits(value, digits);
            if (readsBackAs(std::strtod(shortest.c_str(), nullptr), temperatures[i])) break;
        }
        if (shortest.find_first_of(".eEn") == std::string::npos) shortest += ".0";
        text += (i ? ", " : "") + shortest;
    }
    return text + "]";
}

DecodingResult TranscribeTask::decodeWithFallback(const platform::ml::MultiArray& encoderSegment,
                                                  const DecodingOptions& decodingOptions,
                                                  DecodingInputs& decoderInputs,
                                                  std::optional<std::string>& detectedLanguage,
                                                  const TranscriptionCallback& callback, std::stop_token stopToken) {
    const platform::SignpostInterval interval(Signposts::TranscribeTask::signposter(), "Decode");
    const auto schedule = temperatureSchedule(decodingOptions);
    Logging::debug("Decoding with temperatures " + describeTemperatures(schedule));

    std::optional<DecodingResult> kept;
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        const Float16 temperature = schedule[i];
        Logging::info("Decoding Temperature:", static_cast<float>(temperature));
        const auto attemptStart = Clock::now();
        GreedyTokenSampler sampler(temperature, tokenizer_->specialTokens().endToken, decodingOptions);
        DecodingOptions options = decodingOptions;

        if (textDecoder_->isModelMultilingual() && !decodingOptions.language && decodingOptions.detectLanguage) {
            std::optional<DecodingResult> detection;
            try {
                detection = textDecoder_->detectLanguage(encoderSegment, decoderInputs, sampler, options, temperature,
                                                         stopToken);
            } catch (const tarvenic::hub::CancellationError&) {
                throw;
            } catch (const std::exception&) {
                // A failed detection leaves the language open.
            }
            options.language = detection ? std::optional<std::string>(detection->language) : std::nullopt;
            detectedLanguage = options.language;
            if (options.usePrefillPrompt) textDecoder_->prefillDecoderInputs(decoderInputs, options);
            Logging::debug("Prefill prompt updated to: " + tokenTexts(*tokenizer_, decoderInputs.initialPrompt));
            if (detection && detection->timings) {
                timings_.decodingPredictions += detection->timings->decodingPredictions;
                timings_.decodingSampling += detection->timings->decodingSampling;
            }
        }

        auto result = textDecoder_->decodeText(encoderSegment, decoderInputs, sampler, options, callback, stopToken);
        if (!detectedLanguage) detectedLanguage = result.language;
        if (const auto& attempt = result.timings) {
            timings_.firstTokenTime = std::min(timings_.firstTokenTime, attempt->firstTokenTime);
            timings_.decodingPredictions += attempt->decodingPredictions;
            timings_.decodingFiltering += attempt->decodingFiltering;
            timings_.decodingSampling += attempt->decodingSampling;
            timings_.decodingKvCaching += attempt->decodingKvCaching;
            timings_.decodingNonPrediction += attempt->decodingNonPrediction;
            timings_.totalDecodingLoops += attempt->totalDecodingLoops;
            timings_.totalKVUpdateRuns += attempt->totalKVUpdateRuns;
        }
        const bool needsFallback = result.fallback && result.fallback->needsFallback;
        const std::string reason = result.fallback ? result.fallback->fallbackReason : std::string();
        kept = std::move(result);
        if (!needsFallback) break;
        timings_.decodingFallback += secondsSince(attemptStart);
        timings_.totalDecodingFallbacks = static_cast<double>(i);
        resetForNextWindow(decoderInputs);
        Logging::info("Fallback #" + std::to_string(i + 1) + " (" + reason + ")");
    }
    if (!kept) throw WhisperError::decodingFailed("Decoding failed");
    return std::move(*kept);
}

std::shared_ptr<TranscriptionResult> TranscribeTask::run(const std::vector<float>& audioArray,
                                                         const DecodingOptions& decodeOptions,
                                                         const ProgressCallback& callback, std::stop_token stopToken) {
    return run(audioArray, std::optional<DecodingOptions>(decodeOptions), callback, std::move(stopToken));
}

std::shared_ptr<TranscriptionResult> TranscribeTask::run(const std::vector<float>& audioArray,
                                                         const std::optional<DecodingOptions>& decodeOptions,
                                                         const ProgressCallback& callback, std::stop_token stopToken) {
    const platform::SignpostInterval interval(Signposts::TranscribeTask::signposter(), "TranscribeAudio");
    timings_.pipelineStart = std::min(absoluteTimeNow(), timings_.pipelineStart);
    logPipelineStart();
    DecodingOptions options = decodeOptions.value_or(DecodingOptions{});
    options.verbose = Logging::isLoggingEnabled();

    const auto contentFrames = static_cast<std::int64_t>(audioArray.size());
    const double firstClip = decodeOptions && !decodeOptions->clipTimestamps.empty()
                                 ? static_cast<double>(decodeOptions->clipTimestamps.front())
                                 : 0.0;
    timings_.inputAudioSeconds = static_cast<double>(contentFrames) / Constants::sampleRate - firstClip;

    const auto& tokenizer = *tokenizer_;
    const auto initStart = Clock::now();
    auto decoderInputs = textDecoder_->prepareDecoderInputs({tokenizer.specialTokens().startOfTranscriptToken});
    timings_.decodingInit = secondsSince(initStart);
    Logging::debug("Decoder init time:", timings_.decodingInit);
    if (options.usePrefillPrompt) textDecoder_->prefillDecoderInputs(decoderInputs, options);
    Logging::debug("Prefill prompt: " + tokenTexts(tokenizer, decoderInputs.initialPrompt));

    auto seekClips = options.prepareSeekClips(contentFrames);
    progress_->setTotalUnitCount(clampSeekClips(seekClips, contentFrames));
    const auto loopStart = absoluteTimeNow();

    std::optional<std::string> detectedLanguage;
    std::vector<TranscriptionSegment> allSegments;
    std::vector<std::int64_t> allTokens;
    const auto& special = tokenizer.specialTokens();

    // The margin left before each clip's end; an option that is no length of audio is refused
    // before any window is decoded.
    std::int64_t endMargin = 0;
    try {
        endMargin = platform::checkedSampleCount(options.windowClipTime, modelRate, "windowClipTime", 0);
    } catch (const std::out_of_range& error) {
        throw WhisperError::transcriptionFailed(error.what());
    }
    for (const auto& [clipStart, clipEnd] : seekClips) {
        const std::int64_t baseCount = progress_->completedUnitCount();
        const std::int64_t windowLength = featureExtractor_->windowSamples().value_or(Constants::defaultWindowSamples);
        std::int64_t seek = clipStart;
        while (seek < clipEnd - endMargin) {
            // What this window's predictions take from the values the models keep; what they
            // keep for it (the decoder's cross-attention keys, which a fallback takes again)
            // goes when the window is done, before the next window's encoder runs.
            const platform::ml::ReuseTally reuse;
            const platform::ml::KeptValuesHold keptForWindow;
            const std::int64_t segmentSize = std::min({windowLength, contentFrames - seek, clipEnd - seek});
            const float seekSeconds = static_cast<float>(seek) / modelRate;
            const float endSeconds = static_cast<float>(seek + segmentSize) / modelRate;
            Logging::debug("Decoding Seek: " + std::to_string(seek) + " (" + platform::fixedText(seekSeconds, 2) + "s)");
            Logging::debug("Decoding Window Size: " + std::to_string(segmentSize) + " (" +
                           platform::fixedText(endSeconds - seekSeconds, 2) + "s)");

            const auto encoded = encodeWindow(audioArray, seek, segmentSize, windowLength, stopToken);
            Logging::info("Decoding " + platform::fixedText(seekSeconds, 2) + "s - " + platform::fixedText(endSeconds, 2) +
                          "s");

            const auto windowId =
                static_cast<std::int64_t>(timings_.totalDecodingWindows - timings_.totalDecodingFallbacks);
            throwIfStopped(stopToken);
            auto result = decodeWithFallback(encoded, options, decoderInputs, detectedLanguage,
                                             reportingWindow(callback, windowId), stopToken);
            // A decoder that stops taking its cross-attention keys from the step before shows here.
            Logging::debug("Reuse in window " + platform::fixedText(seekSeconds, 2) + "s - " +
                           platform::fixedText(endSeconds, 2) + "s: " + std::to_string(reuse.regionsTaken()) +
                           " regions reused in " + std::to_string(reuse.predictions()) + " predictions, " +
                           std::to_string(reuse.keptBytes()) + " bytes kept");

            const auto windowingStart = Clock::now();
            auto found = segmentSeeker_->findSeekPointAndSegments(
                result, options, static_cast<std::int64_t>(allSegments.size()), seek, segmentSize,
                Constants::sampleRate, special.timeTokenBegin, special.specialTokenBegin, tokenizer);
            std::int64_t nextSeek = std::max(found.seek, seek);
            auto segments = std::move(found.segments);

            if (options.wordTimestamps && result.cache && result.cache->alignmentWeights) {
                nextSeek = addWordTimings(segments, *result.cache->alignmentWeights, options, seek, segmentSize, nextSeek);
            }
            if (options.maxWindowSeek) nextSeek = std::min(nextSeek, seek + *options.maxWindowSeek);
            // A window that does not move the seek would be decoded again with the same input.
            if (nextSeek <= seek) nextSeek = seek + segmentSize;

            if (segments) {
                auto windowSegments = windowPostProcess(seek, segmentSize, std::move(*segments));
                if (options.verbose) logWindowSegments(windowSegments);
                if (segmentDiscoveryCallback_) segmentDiscoveryCallback_(windowSegments);
                for (auto& segment : windowSegments) {
                    allTokens.insert(allTokens.end(), segment.tokens.begin(), segment.tokens.end());
                    allSegments.push_back(std::move(segment));
                }
                timings_.decodingWindowing += secondsSince(windowingStart);
                timings_.totalDecodingWindows += 1;
                resetForNextWindow(decoderInputs);
                progress_->setCompletedUnitCount(baseCount + std::min(nextSeek, clipEnd) - clipStart);
            }
            seek = nextSeek;
        }
    }

    progress_->setCompletedUnitCount(progress_->totalUnitCount());
    timings_.decodingLoop = absoluteTimeNow() - loopStart;
    timings_.fullPipeline = absoluteTimeNow() - timings_.pipelineStart;
    return finalizeTranscriptionResult(allTokens, std::move(allSegments), detectedLanguage, timings_);
}

platform::ml::MultiArray TranscribeTask::encodeWindow(const std::vector<float>& audioArray, std::int64_t seek,
                                                      std::int64_t segmentSize, std::int64_t windowLength,
                                                      const std::stop_token& stopToken) {
    auto audio = timedStage(timings_.audioProcessing, timings_.totalAudioProcessingRuns, [&] {
        std::vector<float> samples;
        if (segmentSize > 0) samples.assign(audioArray.begin() + seek, audioArray.begin() + seek + segmentSize);
        auto padded = required(samples.empty() ? std::nullopt : audioProcessor_->padOrTrim(samples, 0, windowLength),
                               "Audio samples are nil");
        windowPreprocess(padded, seek, segmentSize);
        return padded;
    });
    throwIfStopped(stopToken);

    auto mel = timedStage(timings_.logmels, timings_.totalLogmelRuns, [&] {
        return required(featureExtractor_->logMelSpectrogram(audio, stopToken), "Mel output is nil");
    });
    throwIfStopped(stopToken);

    return timedStage(timings_.encoding, timings_.totalEncodingRuns, [&] {
        return required(audioEncoder_->encodeFeatures(mel, stopToken), "Encoder output is nil");
    });
}

std::int64_t TranscribeTask::addWordTimings(std::optional<std::vector<TranscriptionSegment>>& segments,
                                            const platform::ml::MultiArray& alignmentWeights,
                                            const DecodingOptions& options, std::int64_t seek,
                                            std::int64_t segmentSize, std::int64_t nextSeek) {
    auto withWords = timedStage(timings_.decodingWordTimestamps, timings_.totalTimestampAlignmentRuns, [&] {
        return segmentSeeker_->addWordTimestamps(
            segments.value_or(std::vector<TranscriptionSegment>{}), alignmentWeights, *tokenizer_, seek, segmentSize,
            std::string(Constants::defaultPrependPunctuations), std::string(Constants::defaultAppendPunctuations),
            static_cast<float>(static_cast<double>(seek) / Constants::sampleRate), options, timings_);
    });
    if (withWords) {
        std::vector<TranscriptionSegment> kept;
        for (auto& segment : *withWords) {
            if (segment.start < segment.end) kept.push_back(std::move(segment));
        }
        if (!kept.empty()) nextSeek = std::max(nextSeek, platform::sampleCount(kept.back().end, modelRate));
        segments = std::move(kept);
    } else {
        segments.reset();
    }
    if (options.verbose) logWordTimings(segments.value_or(std::vector<TranscriptionSegment>{}));
    return nextSeek;
}

void TranscribeTask::windowPreprocess(const platform::ml::MultiArray&, std::int64_t, std::int64_t) {}

std::vector<TranscriptionSegment> TranscribeTask::windowPostProcess(std::int64_t, std::int64_t,
                                                                    std::vector<TranscriptionSegment> originalSegments) {
    return originalSegments;
}

std::shared_ptr<TranscriptionResult> TranscribeTask::finalizeTranscriptionResult(
    const std::vector<std::int64_t>& tokens, std::vector<TranscriptionSegment> segments,
    const std::optional<std::string>& language, const TranscriptionTimings& timings) {
    std::vector<std::int64_t> textTokens;
    const auto specialBegin = tokenizer_->specialTokens().specialTokenBegin;
    for (auto token : tokens) {
        if (token < specialBegin) textTokens.push_back(token);
    }
    const auto decoded = tokenizer_->decode(textTokens);
    return std::make_shared<TranscriptionResult>(std::string(platform::unicode::trimmingSpacesAndTabs(decoded)),
                                                 std::move(segments), language.value_or("en"), timings);
}

}  // namespace osmilune
