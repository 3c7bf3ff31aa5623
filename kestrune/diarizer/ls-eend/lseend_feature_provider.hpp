// Turns a stream of audio into LS-EEND model inputs one chunk at a time: resampled audio in
// whole chunks with the context the mel front end needs, log10-mel frames normalised by the
// running mean of every frame so far, cut into model chunks with left and right context, and
// loaded into one reused input with its decoder mask and warm-up count. Every public operation
// holds the provider's lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "kestrune/diarizer/ls-eend/lseend_metadata.hpp"
#include "kestrune/diarizer/ls-eend/lseend_state.hpp"
#include "kestrune/diarizer/ls-eend/streaming_chunk_queue.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/audio_mel_spectrogram.hpp"

namespace kestrune {

class LSEENDFeatureProvider {
public:
    // Move-only: it holds a copy of the model state.
    struct Snapshot {
        LSEENDState state;
        StreamingChunkQueue melQueue, audioQueue;
        std::vector<float> cmnMean;
        std::int64_t cmnCount = 0;
        std::int64_t decoderMaskEnd = 0;
    };

    // From a snapshot, its queues, mean and state are taken over.
    explicit LSEENDFeatureProvider(const LSEENDMetadata& metadata, std::optional<Snapshot> restoringFrom = std::nullopt);
    virtual ~LSEENDFeatureProvider() = default;

    std::int64_t readyChunks() const;
    // Without a rate the samples are taken to be at the model's rate; resampling errors pass
    // through with nothing appended.
    void enqueueAudio(std::span<const float> samples, std::optional<double> sampleRate, bool eagerPreprocessing);
    // The file read and resampled first; returns the samples appended.
    std::int64_t enqueueAudioFile(const std::filesystem::path& file);
    // Silence that brings the last real audio through the model's right context and delay, then
    // up to a whole number of chunks.
    void drainRightContextWithSilence(bool flush);
    // The next chunk in the shared input, valid until the next call; absent when none is ready.
    LSEENDInput* emitNextChunk();
    Snapshot takeSnapshot() const;
    // With `keepingState` the current model state stays.
    void rollback(Snapshot snapshot, bool keepingState);
    void reset();

    LSEENDInput& input() { return *input_; }
    std::int64_t cmnCount() const;

private:
    void processAudioQueue();

    mutable std::mutex lock_;
    AudioMelSpectrogram melSpectrogram_;
    AudioConverter converter_;
    std::unique_ptr<LSEENDInput> input_;
    StreamingChunkQueue melQueue_, audioQueue_;
    std::vector<float> cmnMean_;
    std::int64_t cmnCount_ = 0;
    std::int64_t decoderMaskEnd_ = 0;
    const float log10Scale_;
    const std::vector<float> decoderMask_;
    const std::int64_t flushSampleCount_;
    const std::int64_t chunkFrames_;
    const std::int64_t nMels_;
};

}  // namespace kestrune
