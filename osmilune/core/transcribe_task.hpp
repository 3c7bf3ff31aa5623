// The window loop over one audio array: pads each window, runs the mel spectrogram and the
// encoder, decodes with temperature fallback, cuts segments, moves the seek and adds word
// timings, then builds the result.
//
//   TranscribeTask task(timings, progress, nullptr, encoder, extractor, seeker, decoder, tokenizer);
//   auto result = task.run(samples, options, callback, stopToken);
#pragma once

#include "osmilune/core/audio/audio_processing.hpp"
#include "osmilune/core/audio_encoder.hpp"
#include "osmilune/core/audio_stream_transcriber.hpp"
#include "osmilune/core/decoding_inputs.hpp"
#include "osmilune/core/feature_extractor.hpp"
#include "osmilune/core/text/segment_seeking.hpp"
#include "osmilune/core/text_decoder.hpp"
#include "tarvenic/hub/progress.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace osmilune {

class TranscribeTask : public WindowLoop {
public:
    using SegmentDiscoveryCallback = std::function<void(const std::vector<TranscriptionSegment>&)>;

    // A null progress becomes a new one; a null audio processor a new AudioProcessor.
    TranscribeTask(TranscriptionTimings currentTimings, std::shared_ptr<tarvenic::hub::Progress> progress,
                   std::shared_ptr<AudioProcessing> audioProcessor, std::shared_ptr<AudioEncoding> audioEncoder,
                   std::shared_ptr<FeatureExtracting> featureExtractor, std::shared_ptr<SegmentSeeking> segmentSeeker,
                   std::shared_ptr<TextDecoding> textDecoder, std::shared_ptr<const WhisperTokenizer> tokenizer);

    virtual std::shared_ptr<const WhisperTokenizer> tokenizer() const { return tokenizer_; }
    virtual SegmentDiscoveryCallback segmentDiscoveryCallback() const { return segmentDiscoveryCallback_; }
    virtual void setSegmentDiscoveryCallback(SegmentDiscoveryCallback callback) {
        segmentDiscoveryCallback_ = std::move(callback);
    }
    const std::shared_ptr<tarvenic::hub::Progress>& progress() const { return progress_; }

    // Throws WhisperError, the components' errors, or tarvenic::hub::CancellationError when
    // `stopToken` is stopped between steps.
    std::shared_ptr<TranscriptionResult> run(const std::vector<float>& audioArray, const DecodingOptions& decodeOptions,
                                             const ProgressCallback& callback,
                                             std::stop_token stopToken = {}) override;
    // Absent options run with the defaults.
    virtual std::shared_ptr<TranscriptionResult> run(const std::vector<float>& audioArray,
                                                     const std::optional<DecodingOptions>& decodeOptions,
                                                     const ProgressCallback& callback, std::stop_token stopToken = {});

    virtual void windowPreprocess(const platform::ml::MultiArray& audio, std::int64_t seek, std::int64_t segmentSize);
    virtual std::vector<TranscriptionSegment> windowPostProcess(std::int64_t seek, std::int64_t segmentSize,
                                                                std::vector<TranscriptionSegment> originalSegments);
    virtual std::shared_ptr<TranscriptionResult> finalizeTranscriptionResult(
        const std::vector<std::int64_t>& tokens, std::vector<TranscriptionSegment> segments,
        const std::optional<std::string>& language, const TranscriptionTimings& timings);

    // The attempts' temperatures, in half precision: temperature + increment x i for i = 0 ...
    // count (a negative count counts as 0).
    static std::vector<platform::ml::Float16> temperatureSchedule(const DecodingOptions& options);
    // "[0.0, 0.2, 0.4, 0.6]": each the shortest decimal that reads back as the same half,
    // rounded to nearest or toward zero.
    static std::string describeTemperatures(const std::vector<platform::ml::Float16>& temperatures);

private:
    DecodingResult decodeWithFallback(const platform::ml::MultiArray& encoderSegment,
                                      const DecodingOptions& decodingOptions, DecodingInputs& decoderInputs,
                                      std::optional<std::string>& detectedLanguage,
                                      const TranscriptionCallback& callback, std::stop_token stopToken);
    // The audio, mel and encoder stages of one window, each timed and counted: the encoder's output.
    platform::ml::MultiArray encodeWindow(const std::vector<float>& audioArray, std::int64_t seek,
                                          std::int64_t segmentSize, std::int64_t windowLength,
                                          const std::stop_token& stopToken);
    // Replaces the window's segments by those with word timings and a length (absent when the
    // seeker gives none); returns the seek moved past the last of them.
    std::int64_t addWordTimings(std::optional<std::vector<TranscriptionSegment>>& segments,
                                const platform::ml::MultiArray& alignmentWeights, const DecodingOptions& options,
                                std::int64_t seek, std::int64_t segmentSize, std::int64_t nextSeek);

    TranscriptionTimings timings_;
    std::shared_ptr<tarvenic::hub::Progress> progress_;
    std::shared_ptr<AudioProcessing> audioProcessor_;
    std::shared_ptr<AudioEncoding> audioEncoder_;
    std::shared_ptr<FeatureExtracting> featureExtractor_;
    std::shared_ptr<SegmentSeeking> segmentSeeker_;
    std::shared_ptr<TextDecoding> textDecoder_;
    std::shared_ptr<const WhisperTokenizer> tokenizer_;
    SegmentDiscoveryCallback segmentDiscoveryCallback_;
};

}  // namespace osmilune
