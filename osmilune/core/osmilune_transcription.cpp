// The engine's transcription entry points: audio arrays (one, or a batch run concurrently)
// and files (whole, or streamed in chunks while they are read).
#include "osmilune/core/osmilune.hpp"

#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/audio/energy_vad.hpp"
#include "osmilune/core/audio/incremental_file_loader.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/extensions.hpp"
#include "osmilune/core/transcribe_task.hpp"
#include "osmilune/core/transcription_utilities.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/utilities/absolute_time.hpp"
#include "tarvenic/core/concurrency_utilities.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/url_error.hpp"

#include <algorithm>
#include <chrono>

namespace osmilune {

namespace {

using tarvenic::Logging;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t chunkerWindowPadding = Constants::sampleRate;

std::shared_ptr<const VoiceActivityDetector> detectorOf(const std::shared_ptr<VoiceActivityDetector>& detector) {
    if (detector) return detector;
    return std::make_shared<EnergyVAD>();
}

// Forwards the window's segments moved later by `offset` samples.
Osmilune::SegmentDiscoveryCallback shifted(Osmilune::SegmentDiscoveryCallback forward, std::int64_t offset) {
    return [forward = std::move(forward), offset](const std::vector<TranscriptionSegment>& segments) {
        if (!forward) return;
        std::vector<TranscriptionSegment> moved;
        moved.reserve(segments.size());
        for (const auto& segment : segments) moved.push_back(TranscriptionUtilities::updateSegmentTimings(segment, offset));
        forward(moved);
    };
}

// A chunk's results moved in place onto the file's time line.
void shiftResults(const Osmilune::Results& results, std::int64_t offset) {
    const float seconds = static_cast<float>(offset) / static_cast<float>(Constants::sampleRate);
    for (const auto& result : results) {
        result->modifySegments([&](std::vector<TranscriptionSegment>& segments) {
            for (auto& segment : segments) segment = TranscriptionUtilities::updateSegmentTimings(segment, offset);
        });
        result->setSeekTime(result->seekTime().value_or(0.0f) + seconds);
    }
}

// On leaving, however it is left: the seconds since construction become the engine's
// audio-loading time, logged with `label`, and the memory in use is logged.
class LoadingTime {
public:
    LoadingTime(Osmilune& engine, const char* label, const char* memoryLabel)
        : engine_(engine), label_(label), memoryLabel_(memoryLabel) {}
    ~LoadingTime() {
        const double seconds = secondsSince(start_);
        auto timings = engine_.currentTimings();
        timings.audioLoading = seconds;
        engine_.setCurrentTimings(timings);
        Logging::debug(label_, seconds);
        Logging::logCurrentMemoryUsage(memoryLabel_);
    }
    LoadingTime(const LoadingTime&) = delete;
    LoadingTime& operator=(const LoadingTime&) = delete;

private:
    Osmilune& engine_;
    const char* label_;
    const char* memoryLabel_;
    Clock::time_point start_ = Clock::now();
};

ChunkOutcome failure(std::exception_ptr error) {
    ChunkOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

ChunkOutcome failure(const std::string& message) {
    return failure(std::make_exception_ptr(WhisperError::transcriptionFailed(message)));
}

// Batches of `batchSize` items (one batch of all when 0), run in turn; each batch runs its
// items concurrently. `work(global index)` gives each item's outcome.
template <typename Outcome>
std::vector<Outcome> runInBatches(std::size_t count, std::size_t batchSize,
                                  const std::function<Outcome(std::size_t)>& work) {
    std::vector<std::size_t> indexes(count);
    for (std::size_t i = 0; i < count; ++i) indexes[i] = i;
    const auto batches = batchSize == 0 ? std::vector<std::vector<std::size_t>>{indexes}
                                        : tarvenic::batched(indexes, batchSize);
    std::vector<Outcome> outcomes(count);
    for (const auto& batch : batches) {
        // As many threads as the batch has items and the machine has processors.
        tarvenic::ConcurrencyUtilities::concurrentForEach(
            batch.size(), static_cast<std::size_t>(tarvenic::ConcurrencyUtilities::activeProcessorCount()),
            [&](std::size_t j) { outcomes[batch[j]] = work(batch[j]); });
    }
    return outcomes;
}

}  // namespace

std::function<std::shared_ptr<Osmilune>()> Osmilune::weakSelf() {
    if (auto self = weak_from_this().lock()) {
        auto wrapper = std::make_shared<tarvenic::WeakSendableWrapper<Osmilune>>(self);
        return [wrapper] { return wrapper->value(); };
    }
    // An engine not owned by a shared pointer lives as long as its caller's call.
    return [this] { return std::shared_ptr<Osmilune>(std::shared_ptr<Osmilune>(), this); };
}

void Osmilune::emitState(TranscriptionState state) const {
    if (const auto callback = transcriptionStateCallback()) callback(state);
}

Osmilune::Results Osmilune::transcribe(const std::vector<float>& audioArray,
                                       const std::optional<DecodingOptions>& decodeOptions,
                                       const TranscriptionCallback& callback,
                                       const SegmentDiscoveryCallback& segmentCallback, std::stop_token stop) {
    return transcribe(audioArray, std::int64_t{0}, decodeOptions, callback, segmentCallback, std::move(stop));
}

Osmilune::Results Osmilune::transcribe(const std::vector<float>& audioArray, std::int64_t audioArrayOffset,
                                       const std::optional<DecodingOptions>& decodeOptions,
                                       const TranscriptionCallback& callback,
                                       const SegmentDiscoveryCallback& segmentCallback, std::stop_token stop) {
    return transcribeArray(audioArray, audioArrayOffset, decodeOptions, callback, segmentCallback, std::move(stop))
        .results;
}

Osmilune::ArrayTranscription Osmilune::transcribeArray(const std::vector<float>& audioArray,
                                                       std::int64_t audioArrayOffset,
                                                       const std::optional<DecodingOptions>& decodeOptions,
                                                       const TranscriptionCallback& callback,
                                                       const SegmentDiscoveryCallback& segmentCallback,
                                                       std::stop_token stop) {
    const std::int64_t windowSamples = featureExtractor()->windowSamples().value_or(Constants::defaultWindowSamples);
    ArrayTranscription transcription;
    auto& results = transcription.results;
    if (windowSamples < static_cast<std::int64_t>(audioArray.size()) && decodeOptions &&
        decodeOptions->chunkingStrategy == ChunkingStrategy::vad) {
        const VADAudioChunker chunker(chunkerWindowPadding, detectorOf(voiceActivityDetector()));
        auto chunks = chunker.chunkAll(audioArray, windowSamples, decodeOptions);
        Logging::debug("Found " + std::to_string(chunks.size()) + " VAD chunks");
        const auto engineProgress = progress();
        engineProgress->setTotalUnitCount(
            std::max(engineProgress->totalUnitCount(), static_cast<std::int64_t>(chunks.size())));

        // The chunker has used the clip ranges already.
        DecodingOptions chunkOptions = *decodeOptions;
        chunkOptions.clipTimestamps.clear();
        std::vector<std::vector<float>> arrays;
        std::vector<std::int64_t> offsets;
        // The chunks keep only their offsets: their samples move to the batch.
        for (auto& chunk : chunks) {
            arrays.push_back(std::move(chunk.audioSamples));
            offsets.push_back(audioArrayOffset + chunk.seekOffsetIndex);
        }
        const auto outcomes = transcribeWithOptions(
            arrays, std::vector<std::optional<DecodingOptions>>(arrays.size(), chunkOptions), offsets, callback, stop);
        for (std::size_t i = 0; i < outcomes.size() && i < arrays.size(); ++i) {
            if (outcomes[i].error) {
                transcription.leftOut.push_back(
                    {offsets[i], static_cast<std::int64_t>(arrays[i].size()), outcomes[i].error});
            }
        }
        results = AudioChunking::updateSeekOffsetsForResults(outcomes, chunks);
    } else {
        SegmentDiscoveryCallback effective = segmentCallback ? segmentCallback : segmentDiscoveryCallback();
        if (audioArrayOffset > 0) effective = shifted(std::move(effective), audioArrayOffset);
        results = runTranscribeTask(audioArray, decodeOptions, callback, effective, stop);
    }
    if (decodeOptions && decodeOptions->verbose) {
        Logging::info("Total Transcription Results: " + std::to_string(results.size()));
        for (std::size_t i = 0; i < results.size(); ++i) {
            Logging::debug("[Result " + std::to_string(i) + "]");
            results[i]->logSegments();
        }
    }
    return transcription;
}

Osmilune::Results Osmilune::runTranscribeTask(const std::vector<float>& audioArray,
                                              const std::optional<DecodingOptions>& decodeOptions,
                                              const TranscriptionCallback& callback,
                                              const SegmentDiscoveryCallback& segmentCallback, std::stop_token stop) {
    loadModelsIfNeeded();
    const auto words = tokenizer();
    if (!words) throw WhisperError::tokenizerUnavailable("Tokenizer is unavailable");
    if (stop.stop_requested()) {
        setProgress(std::make_shared<tarvenic::hub::Progress>(0));
        throw tarvenic::hub::CancellationError();
    }
    auto child = std::make_shared<tarvenic::hub::Progress>(0);
    const auto engineProgress = progress();
    engineProgress->setTotalUnitCount(std::max<std::int64_t>(engineProgress->totalUnitCount(), 1));
    engineProgress->addChild(child, 1);

    auto task = setupTranscribeTask(currentTimings(), child, audioProcessor(), audioEncoder(), featureExtractor(),
                                    segmentSeeker(), textDecoder(), words);
    task->setSegmentDiscoveryCallback(segmentCallback);
    std::shared_ptr<TranscriptionResult> result;
    try {
        result = task->run(audioArray, decodeOptions, callback, stop);
    } catch (const tarvenic::hub::CancellationError&) {
        setProgress(std::make_shared<tarvenic::hub::Progress>(0));
        throw;
    }
    if (decodeOptions && decodeOptions->verbose) result->logTimings();
    if (progress()->isFinished()) setProgress(std::make_shared<tarvenic::hub::Progress>(0));
    return {result};
}

std::unique_ptr<TranscribeTask> Osmilune::setupTranscribeTask(
    const TranscriptionTimings& currentTimings, std::shared_ptr<tarvenic::hub::Progress> progress,
    std::shared_ptr<AudioProcessing> audioProcessor, std::shared_ptr<AudioEncoding> audioEncoder,
    std::shared_ptr<FeatureExtracting> featureExtractor, std::shared_ptr<SegmentSeeking> segmentSeeker,
    std::shared_ptr<TextDecoding> textDecoder, std::shared_ptr<WhisperTokenizer> tokenizer) {
    return std::make_unique<TranscribeTask>(currentTimings, std::move(progress), std::move(audioProcessor),
                                            std::move(audioEncoder), std::move(featureExtractor),
                                            std::move(segmentSeeker), std::move(textDecoder), std::move(tokenizer));
}

std::vector<ChunkOutcome> Osmilune::transcribeWithOptions(
    const std::vector<std::vector<float>>& audioArrays,
    const std::vector<std::optional<DecodingOptions>>& decodeOptionsArray,
    const std::optional<std::vector<std::int64_t>>& seekOffsets, const TranscriptionCallback& callback,
    std::stop_token stop) {
    if (decodeOptionsArray.size() != audioArrays.size()) {
        return {failure("The number of audio arrays and decoding options must be balanced.")};
    }
    if (seekOffsets && seekOffsets->size() != audioArrays.size()) {
        return {failure("The number of audio arrays and seek offset indexes must be balanced.")};
    }
    std::int64_t batchSize = 0;
    for (const auto& options : decodeOptionsArray) {
        batchSize = std::max(batchSize, options ? options->concurrentWorkerCount : 0);
    }
    // From here on the engine is reached only through this, so that a caller may let it go.
    const auto engine = weakSelf();
    return runInBatches<ChunkOutcome>(audioArrays.size(), static_cast<std::size_t>(batchSize), [&](std::size_t g) {
        const auto self = engine();
        if (!self) return failure("Osmilune instance was deallocated");
        TranscriptionCallback windowCallback;
        if (callback) {
            windowCallback = [callback, g](const TranscriptionProgress& progress) {
                auto report = progress;
                report.windowId = static_cast<std::int64_t>(g);
                return callback(report);
            };
        } else {
            windowCallback = [](const TranscriptionProgress&) { return std::optional<bool>(); };
        }
        auto segments = self->segmentDiscoveryCallback();
        if (seekOffsets) segments = shifted(std::move(segments), (*seekOffsets)[g]);
        try {
            ChunkOutcome outcome;
            outcome.results = self->transcribe(audioArrays[g], decodeOptionsArray[g], windowCallback, segments, stop);
            return outcome;
        } catch (...) {
            return failure(std::current_exception());
        }
    });
}

std::vector<ChunkOutcome> Osmilune::transcribeWithResults(const std::vector<std::vector<float>>& audioArrays,
                                                          const std::optional<DecodingOptions>& decodeOptions,
                                                          const TranscriptionCallback& callback,
                                                          std::stop_token stop) {
    return transcribeWithOptions(audioArrays,
                                 std::vector<std::optional<DecodingOptions>>(audioArrays.size(), decodeOptions),
                                 std::nullopt, callback, std::move(stop));
}

Osmilune::OptionalResults Osmilune::transcribe(const std::vector<std::vector<float>>& audioArrays,
                                               const std::optional<DecodingOptions>& decodeOptions,
                                               const TranscriptionCallback& callback, std::stop_token stop) {
    return toOptionalArrays(transcribeWithResults(audioArrays, decodeOptions, callback, std::move(stop)));
}

// ---- Files.

Osmilune::Results Osmilune::transcribe(const std::string& audioPath,
                                       const std::optional<AudioInputOptions>& audioInputOptions,
                                       const std::optional<DecodingOptions>& decodeOptions,
                                       const TranscriptionCallback& callback, std::stop_token stop) {
    const AudioInputOptions input = audioInputOptions.value_or(this->audioInputOptions());
    if (input.audioLoadingMode.kind == AudioInputOptions::AudioLoadingMode::Kind::incremental) {
        const auto* incremental = &input.audioLoadingMode;
        const LoadingTime loadingTime(*this, "Audio streaming and transcription time:", "Audio Streaming");
        const std::int64_t windowSamples =
            featureExtractor()->windowSamples().value_or(Constants::defaultWindowSamples);
        auto stream = AudioProcessor::loadFileIncrementally(audioPath, input.channelMode,
                                                            incremental->chunkDurationSeconds,
                                                            incremental->maxBufferedChunks, windowSamples,
                                                            detectorOf(voiceActivityDetector()));
        return transcribeFileStream(*stream, decodeOptions, callback, true, std::move(stop));
    }

    emitState(TranscriptionState::convertingAudio);
    std::vector<float> samples;
    {
        const LoadingTime loadingTime(*this, "Audio loading and convert time:", "Audio Loading and Convert");
        samples = AudioProcessor::loadAudioAsFloatArray(audioPath, input.channelMode, 0.0, std::nullopt);
    }
    emitState(TranscriptionState::transcribing);
    struct Finish {
        const Osmilune& engine;
        ~Finish() { engine.emitState(TranscriptionState::finished); }
    } finish{*this};
    return transcribe(samples, decodeOptions, callback, {}, std::move(stop));
}

std::vector<ChunkOutcome> Osmilune::transcribeWithResults(const std::vector<std::string>& audioPaths,
                                                          const std::optional<AudioInputOptions>& audioInputOptions,
                                                          const std::optional<DecodingOptions>& decodeOptions,
                                                          const TranscriptionCallback& callback,
                                                          std::stop_token stop) {
    const AudioInputOptions input = audioInputOptions.value_or(this->audioInputOptions());
    if (input.audioLoadingMode.kind == AudioInputOptions::AudioLoadingMode::Kind::incremental) {
        const auto* incremental = &input.audioLoadingMode;
        emitState(TranscriptionState::transcribing);
        const auto start = Clock::now();
        const std::int64_t batchSize = decodeOptions ? decodeOptions->concurrentWorkerCount : 0;
        const auto engine = weakSelf();
        auto outcomes = runInBatches<ChunkOutcome>(
            audioPaths.size(), static_cast<std::size_t>(std::max<std::int64_t>(batchSize, 0)), [&](std::size_t index) {
                const auto self = engine();
                if (!self) return failure("Osmilune instance was deallocated");
                try {
                    const std::int64_t windowSamples =
                        self->featureExtractor()->windowSamples().value_or(Constants::defaultWindowSamples);
                    auto stream = AudioProcessor::loadFileIncrementally(
                        audioPaths[index], input.channelMode, incremental->chunkDurationSeconds,
                        incremental->maxBufferedChunks, windowSamples, detectorOf(self->voiceActivityDetector()));
                    ChunkOutcome outcome;
                    outcome.results = self->transcribeFileStream(*stream, decodeOptions, callback, false, stop);
                    return outcome;
                } catch (...) {
                    return failure(std::current_exception());
                }
            });
        const double seconds = secondsSince(start);
        if (const auto self = engine()) {
            auto timings = self->currentTimings();
            timings.audioProcessing = seconds;
            self->setCurrentTimings(timings);
            Logging::debug("Total Audio Streaming and Transcription Time:", seconds);
            self->emitState(TranscriptionState::finished);
        }
        return outcomes;
    }

    emitState(TranscriptionState::convertingAudio);
    const auto start = Clock::now();
    const auto loads = AudioProcessor::loadAudio(audioPaths, input.channelMode);
    std::vector<std::vector<float>> loaded;
    for (const auto& load : loads) {
        if (load.succeeded()) loaded.push_back(load.samples);
    }
    const double seconds = secondsSince(start);
    auto timings = currentTimings();
    timings.audioLoading = seconds;
    setCurrentTimings(timings);
    Logging::debug("Total Audio Loading and Converting Time:", seconds);
    emitState(TranscriptionState::transcribing);

    // Held so that `this` outlives the batch even if the caller lets go meanwhile.
    const auto keep = weak_from_this().lock();
    const auto transcribed = transcribeWithResults(loaded, decodeOptions, callback, std::move(stop));
    std::vector<ChunkOutcome> merged;
    std::size_t next = 0;
    for (const auto& load : loads) {
        merged.push_back(load.succeeded() ? transcribed[next++] : failure(load.error));
    }
    emitState(TranscriptionState::finished);
    return merged;
}

Osmilune::OptionalResults Osmilune::transcribe(const std::vector<std::string>& audioPaths,
                                               const std::optional<AudioInputOptions>& audioInputOptions,
                                               const std::optional<DecodingOptions>& decodeOptions,
                                               const TranscriptionCallback& callback, std::stop_token stop) {
    return toOptionalArrays(transcribeWithResults(audioPaths, audioInputOptions, decodeOptions, callback,
                                                  std::move(stop)));
}

Osmilune::Results Osmilune::transcribeFileStream(IncrementalFileStream& audioStream,
                                                 const std::optional<DecodingOptions>& decodeOptions,
                                                 const TranscriptionCallback& callback, bool emitStateCallbacks,
                                                 std::stop_token stop) {
    if (decodeOptions && !decodeOptions->clipTimestamps.empty()) {
        throw WhisperError::transcriptionFailed(
            "clipTimestamps is not supported with AudioLoadingMode.incremental. Use .fullFile, or transcribe the "
            "desired range as a separate call.");
    }
    if (emitStateCallbacks) emitState(TranscriptionState::transcribing);
    struct Finish {
        const Osmilune& engine;
        bool enabled;
        ~Finish() {
            if (enabled) engine.emitState(TranscriptionState::finished);
        }
    } finish{*this, emitStateCallbacks};

    Results collected;
    while (auto chunk = audioStream.next()) {
        // Signalled exactly once, whether the chunk's transcription succeeds or throws.
        struct Signal {
            std::function<void()>& completion;
            ~Signal() {
                if (completion) completion();
            }
        } signal{chunk->completionSignal};
        const std::int64_t offset = chunk->audioChunk.seekOffsetIndex;
        auto results = transcribe(chunk->audioChunk.audioSamples, offset, decodeOptions, callback, {}, stop);
        shiftResults(results, offset);
        collected.insert(collected.end(), results.begin(), results.end());
    }
    std::stable_sort(collected.begin(), collected.end(), [](const auto& a, const auto& b) {
        return a->seekTime().value_or(0.0f) < b->seekTime().value_or(0.0f);
    });
    return collected;
}

}  // namespace osmilune
