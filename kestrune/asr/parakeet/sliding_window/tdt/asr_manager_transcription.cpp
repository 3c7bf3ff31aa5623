// The recognizer's transcription entry points: samples, buffers and files, one window on the
// caller's state or long audio through the chunk processor.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/shared/encoder_frames.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/audio_source_factory.hpp"
#include "kestrune/shared/elapsed_time.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {
namespace {

ChunkProcessor chunkProcessorOver(std::shared_ptr<const AudioSampleSource> source) {
    return ChunkProcessor(std::move(source), 2.0, 1280, 0, AppLogger("ChunkProcessor"));
}

}  // namespace

ASRResult AsrManager::transcribeWithState(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                          std::optional<Language> language, std::stop_token stopToken) {
    if (!isAvailable()) throw ASRError::notInitialized();
    const auto count = static_cast<std::int64_t>(samples.size());
    if (count < static_cast<std::int64_t>(std::floor(static_cast<double>(config_.sampleRate) * 0.3)))
        throw ASRError::invalidAudioData();
    const auto startTime = std::chrono::steady_clock::now();

    if (count > modelWindowSamples) {
        return chunkProcessorOver(std::make_shared<ArrayAudioSampleSource>(samples))
            .process(*this, startTime, progressHandler(), language, stopToken);
    }

    auto [window, length] = frameAlignedAudio(samples, true);
    window.resize(static_cast<std::size_t>(modelWindowSamples), 0.0f);
    InferencePass pass;
    pass.originalLength = length;
    pass.isLastChunk = true;
    pass.language = language;
    pass.stopToken = stopToken;
    const auto output = executeMLInferenceWithTimings(window, decoderState, pass);
    const auto& hypothesis = output.hypothesis;

    ASRResult result;
    result.text = convertTokensToText(hypothesis.ySequence);
    result.confidence =
        calculateConfidence(static_cast<std::int64_t>(hypothesis.ySequence.size()),
                            platform::unicode::trimmingWhiteSpace(result.text).empty(), hypothesis.tokenConfidences);
    result.duration = static_cast<double>(count) / static_cast<double>(config_.sampleRate);
    result.processingTime = secondsSince(startTime);
    result.tokenTimings = createTokenTimings(hypothesis.ySequence, hypothesis.timestamps, hypothesis.tokenConfidences,
                                             hypothesis.tokenDurations);
    return result;
}

ASRResult AsrManager::transcribe(const std::vector<float>& samples, TdtDecoderState& decoderState,
                                 std::optional<Language> language, std::stop_token stopToken) {
    if (static_cast<std::int64_t>(samples.size()) <= modelWindowSamples)
        return transcribeWithState(samples, decoderState, language, stopToken);
    progressEmitter_.ensureSession();
    try {
        auto result = transcribeWithState(samples, decoderState, language, stopToken);
        progressEmitter_.finishSession();
        return result;
    } catch (...) {
        progressEmitter_.failSession(std::current_exception());
        throw;
    }
}

ASRResult AsrManager::transcribe(const platform::audio::PcmBuffer& buffer, TdtDecoderState& decoderState,
                                 std::optional<Language> language, std::stop_token stopToken) {
    return transcribe(audioConverter_.resampleBuffer(buffer), decoderState, language, stopToken);
}

ASRResult AsrManager::transcribe(const std::filesystem::path& file, TdtDecoderState& decoderState,
                                 std::optional<Language> language, std::stop_token stopToken) {
    if (config_.streamingEnabled) {
        std::optional<std::int64_t> estimate;
        {
            const platform::audio::AudioFile audio(file.string());
            estimate = resampledLength(audio.format().sampleRate, audio.length(), config_.sampleRate);
        }
        if (estimate && *estimate > config_.streamingThreshold)
            return transcribeDiskBacked(file, decoderState, language, stopToken);
    }
    return transcribe(audioConverter_.resampleAudioFile(file), decoderState, language, stopToken);
}

std::optional<std::int64_t> AsrManager::resampledLength(double sourceRate, std::int64_t sourceFrames,
                                                        std::int64_t targetRate) {
    if (!(sourceRate > 0) || !std::isfinite(sourceRate)) return std::nullopt;
    const double samples =
        std::ceil(static_cast<double>(targetRate) / sourceRate * static_cast<double>(sourceFrames));
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    if (!(samples < static_cast<double>(most))) return most;
    return static_cast<std::int64_t>(std::max(samples, 0.0));
}

ASRResult AsrManager::transcribeDiskBacked(const std::filesystem::path& file, TdtDecoderState&,
                                           std::optional<Language> language, std::stop_token stopToken) {
    if (!isAvailable()) throw ASRError::notInitialized();
    const auto startTime = std::chrono::steady_clock::now();
    auto loaded = AudioSourceFactory().makeDiskBackedSource(file, config_.sampleRate);
    const auto source = std::make_shared<DiskBackedAudioSampleSource>(std::move(loaded.source));
    const std::int64_t count = source->sampleCount();
    if (count < static_cast<std::int64_t>(std::floor(static_cast<double>(config_.sampleRate) * 0.3))) {
        source->cleanup();
        throw ASRError::invalidAudioData();
    }
    const bool long_ = count > modelWindowSamples;
    if (long_) progressEmitter_.ensureSession();
    std::optional<ASRResult> result;
    std::exception_ptr error;
    try {
        result = chunkProcessorOver(source).process(*this, startTime, progressHandler(), language, stopToken);
    } catch (...) {
        error = std::current_exception();
    }
    source->cleanup();
    if (long_) {
        if (error)
            progressEmitter_.failSession(error);
        else
            progressEmitter_.finishSession();
    }
    if (error) std::rethrow_exception(error);
    return *result;
}

}  // namespace kestrune::asr
