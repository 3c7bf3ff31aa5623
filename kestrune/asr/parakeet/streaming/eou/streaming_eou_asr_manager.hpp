// Live transcription with the end-of-utterance models ("Parakeet EOU 120M"): audio of any format
// is buffered as 16 kHz samples and cut into overlapping chunks; each chunk's log-mel features
// run the cache-aware encoder with the carried caches and are decoded greedily. Tokens
// accumulate with their times; an end of utterance is confirmed once the model has signalled
// one and no token followed for the debounce time, and its text goes to a callback of its own.
// Calls are serialized by the recognizer's lock; callbacks run inside the call that caused them.
//
//   StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160, 1280, false);
//   manager.loadModelsFrom(folder);
//   manager.setEouCallback([](const std::string& utterance) { show(utterance); });
//   manager.appendAudio(buffer);
//   manager.processBufferedAudio();
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/streaming/eou/rnnt_decoder.hpp"
#include "kestrune/asr/parakeet/streaming/eou/streaming_chunk_size.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/audio_mel_spectrogram.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

class StreamingEouAsrManager : public StreamingAsrManager,
                               public StreamingAsrTokenTimestampProvider,
                               public StreamingAsrRawTokenProvider,
                               public StreamingAsrEouProvider {
public:
    StreamingEouAsrManager(std::optional<platform::ml::ModelConfiguration> configuration, StreamingChunkSize chunkSize,
                           std::int64_t eouDebounceMs = 1280, bool debugFeatures = false);

    std::string displayName() const override;
    void loadModels() override { loadModels(std::nullopt, std::nullopt, {}); }
    // `to` is the base folder: the models lie in `to` + "parakeet-eou-streaming/<size>".
    void loadModels(const std::optional<std::filesystem::path>& to,
                    const std::optional<platform::ml::ModelConfiguration>& configuration,
                    const DownloadProgressHandler& progressHandler);
    void loadModelsFrom(const std::filesystem::path& folder);

    void appendAudio(const platform::audio::PcmBuffer& buffer) override;
    void appendSamples(const std::vector<float>& samples);
    // Appends and decodes; results come through the callbacks and getters.
    std::string process(const platform::audio::PcmBuffer& buffer);
    void processBufferedAudio() override;
    // Decodes everything buffered (zero-padded at the end) and returns the utterance text.
    std::string finish() override;
    void reset() override;
    void cleanup() override;
    // Appends seconds of silence without decoding.
    void injectSilence(double seconds);

    void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;
    void setPartialCallback(PartialTranscriptCallback callback) { setPartialTranscriptCallback(std::move(callback)); }
    void setEouCallback(PartialTranscriptCallback callback);
    std::string getPartialTranscript() override;
    std::vector<std::int64_t> getTokenTimestampsMs() override;
    std::vector<std::string> getRawTokenStrings() override;
    std::vector<std::int64_t> getEouTimestampsMs() override;
    // Writes {"mel_features": [...], "count": n}, pretty-printed.
    void saveDebugFeatures(const std::filesystem::path& file);

    StreamingChunkSize chunkSize() const { return chunkSize_; }
    bool debugFeatures() const { return debugFeatures_; }
    bool eouDetected();
    std::size_t bufferedSamples();
    std::int64_t eouDebounceMs();
    void setEouDebounceMs(std::int64_t milliseconds);
    platform::ml::ModelConfiguration configuration();

private:
    // The encoder's caches, carried from chunk to chunk.
    struct EncoderCaches {
        platform::ml::MultiArray preCache, channel, time, channelLength;
    };
    // What loading gives; all of it or none.
    struct Models {
        std::shared_ptr<platform::ml::Model> streamingEncoder;
        std::unique_ptr<RnntDecoder> rnntDecoder;  // over the decoder and joint (or the fused pair)
        std::shared_ptr<Tokenizer> tokenizer;
    };
    // One stream: the audio not yet decoded, what was decoded from it, and the carried caches.
    struct Stream {
        std::vector<float> audioBuffer;
        std::vector<std::int64_t> tokenIds;
        std::vector<std::int64_t> tokenTimestampsMs;
        std::vector<std::string> rawTokenStrings;
        std::vector<std::int64_t> eouTimestampsMs;
        bool eouDetected = false;
        std::optional<std::int64_t> eouFirstDetectedAt;
        std::int64_t processedChunks = 0;
        std::int64_t totalSamplesProcessed = 0;
        std::vector<float> debugFeatureBuffer;
        std::optional<EncoderCaches> caches;
    };

    EncoderCaches initialCaches() const;
    // A stream with fresh caches; without caches when they cannot be made (decoding then refuses).
    Stream newStream() const;
    void runChunkLoop();
    void processChunkAndDecode(const std::vector<float>& chunk);
    void resetLocked();

    AppLogger logger_{"StreamingEOU"};
    AudioConverter audioConverter_;
    std::shared_ptr<AudioMelSpectrogram> melProcessor_;
    StreamingChunkSize chunkSize_;
    std::optional<Models> models_;
    Stream stream_;
    PartialTranscriptCallback eouCallback_;
    PartialTranscriptCallback partialCallback_;
    std::int64_t eouDebounceMs_;
    platform::ml::ModelConfiguration configuration_;
    bool debugFeatures_;
    std::recursive_mutex lock_;
};

}  // namespace kestrune::asr
