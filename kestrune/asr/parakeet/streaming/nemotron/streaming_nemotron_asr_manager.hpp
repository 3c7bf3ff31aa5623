// Live English transcription with the Nemotron 0.6B cache-aware transducer models. Audio of any
// format is buffered as 16 kHz samples and cut into chunks of the model set's length; each chunk's
// log-mel features, with the previous chunk's last frames in front, run the encoder with the
// carried caches, and a greedy search over the encoder frames emits tokens timed from the start of
// the stream. Calls are serialized by the recognizer's lock; the partial-transcript callback runs
// inside the call that changed the text.
//
//   StreamingNemotronAsrManager manager(std::nullopt, NemotronChunkSize::ms1120);
//   manager.loadModelsFrom(folder);
//   manager.appendAudio(buffer);
//   manager.processBufferedAudio();
//   std::string text = manager.finish();
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_chunk_size.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_mel_extractor.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/streaming_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr {

class StreamingNemotronAsrManager : public StreamingAsrManager {
public:
    // Without a configuration: CPU and Neural Engine, low-precision GPU accumulation allowed.
    // The chunk size only picks the repository to download; the geometry comes from the folder.
    StreamingNemotronAsrManager(std::optional<platform::ml::ModelConfiguration> configuration = std::nullopt,
                                std::optional<NemotronChunkSize> requestedChunkSize = std::nullopt);

    std::string displayName() const override;
    void loadModels() override { loadModels(std::nullopt, std::nullopt, {}); }
    void loadModels(const std::optional<std::filesystem::path>& to,
                    const std::optional<platform::ml::ModelConfiguration>& configuration,
                    const DownloadProgressHandler& progressHandler);
    // Throws ASRError.encoderInstantiationFailed when the encoder answers a probe with zeros.
    void loadModelsFrom(const std::filesystem::path& folder);

    void appendAudio(const platform::audio::PcmBuffer& buffer) override;
    void appendSamples(const std::vector<float>& samples);
    std::string process(const platform::audio::PcmBuffer& buffer);
    void processBufferedAudio() override;
    // Decodes every buffered sample (the last chunk zero-padded) and returns the text.
    std::string finish() override;
    std::pair<std::string, std::vector<TokenTiming>> finishWithTokenTimings();
    void reset() override;
    void cleanup() override;

    std::string getPartialTranscript() override;
    std::vector<TokenTiming> getTokenTimings();
    void setPartialTranscriptCallback(PartialTranscriptCallback callback) override;
    void setPartialCallback(PartialTranscriptCallback callback) { setPartialTranscriptCallback(std::move(callback)); }

    NemotronStreamingConfig config();
    void setConfig(const NemotronStreamingConfig& config);
    platform::ml::ModelConfiguration mlConfiguration();
    void setMlConfiguration(const platform::ml::ModelConfiguration& configuration);
    std::int64_t processedChunks();
    std::size_t bufferedSamples();
    // The encoder's "mel" input for a chunk's mel: the kept frames of the previous chunk (zeros at
    // the start of a stream), then the chunk's first frames, totalMelFrames in all.
    platform::ml::MultiArray prependMelCache(const platform::ml::MultiArray& mel) const;

private:
    // What loading gives; all of it or none. The fused step model is used when the folder has one.
    struct Models {
        NemotronMelExtractor melExtractor;
        std::shared_ptr<platform::ml::Model> encoder, decoder, joint, decoderJoint;
        std::shared_ptr<Tokenizer> tokenizer;
    };
    // What each chunk hands the next: the encoder's caches, the last mel frames, the decoder's
    // state and its last token.
    struct Carried {
        platform::ml::MultiArray cacheChannel, cacheTime, cacheLen;
        std::optional<platform::ml::MultiArray> melCache;
        platform::ml::MultiArray hState, cState;
        std::int32_t lastToken = 0;
    };
    // One stream: the audio not yet decoded, what was decoded, and the carried state.
    struct Stream {
        std::vector<float> audioBuffer;
        std::vector<std::int64_t> tokenIds;
        std::vector<TokenTiming> tokenTimings;
        std::int64_t absoluteFrameBase = 0;
        std::vector<TokenTiming> lastFinishTokenTimings;
        std::int64_t processedChunks = 0;
        std::optional<Carried> carried;
    };

    // The state a stream starts from, for the current configuration.
    Carried initialCarried() const;
    void processChunk(const std::vector<float>& samples);
    bool encoderProducesNonZeroOutput(const platform::ml::Model& encoder) const;

    AppLogger logger_{"NemotronStreaming"};
    std::optional<Models> models_;
    Stream stream_;
    AudioConverter audioConverter_;
    NemotronStreamingConfig config_;
    PartialTranscriptCallback partialCallback_;
    std::optional<NemotronChunkSize> requestedChunkSize_;
    platform::ml::ModelConfiguration mlConfiguration_;
    mutable std::recursive_mutex lock_;
};

}  // namespace kestrune::asr
