// Cutting long audio into model-sized chunks at silences, and moving the chunks' results back
// onto the whole input's timeline.
#pragma once

#include "osmilune/core/audio/voice_activity_detector.hpp"
#include "osmilune/core/constants.hpp"
#include "osmilune/core/decoding_options.hpp"
#include "osmilune/core/transcription_result.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace osmilune {

struct AudioChunk {
    std::int64_t seekOffsetIndex = 0;  // index of the first sample in the whole input
    std::vector<float> audioSamples;
};

// A chunk's transcription: its results, or the error it met.
struct ChunkOutcome {
    std::vector<std::shared_ptr<TranscriptionResult>> results;
    std::exception_ptr error;
};

class AudioChunking {
public:
    virtual ~AudioChunking() = default;
    // Chunks in ascending, non-overlapping order. Throws WhisperError.
    virtual std::vector<AudioChunk> chunkAll(const std::vector<float>& audioArray, std::int64_t maxChunkLength,
                                             const std::optional<DecodingOptions>& decodeOptions) const = 0;

    // The results of the successful chunks, in chunk order, shifted in place by their
    // chunk's offset; a failed chunk is logged and left out.
    static std::vector<std::shared_ptr<TranscriptionResult>> updateSeekOffsetsForResults(
        const std::vector<ChunkOutcome>& chunkedResults, const std::vector<AudioChunk>& audioChunks);
};

class VADAudioChunker : public AudioChunking {
public:
    // Without a detector the chunker uses the default EnergyVAD.
    explicit VADAudioChunker(std::int64_t windowPadding = Constants::sampleRate,
                             std::shared_ptr<const VoiceActivityDetector> vad = {});

    // Each window ends at the first sample of the middle frame of the longest silence in its
    // second half. The tail of a clip range that is too short for another cut (at most
    // `windowPadding` samples) becomes a last chunk of its own, so every sample of a clip
    // range is in exactly one chunk.
    std::vector<AudioChunk> chunkAll(const std::vector<float>& audioArray, std::int64_t maxChunkLength,
                                     const std::optional<DecodingOptions>& decodeOptions) const override;

private:
    std::int64_t windowPadding_;
    std::shared_ptr<const VoiceActivityDetector> vad_;
};

}  // namespace osmilune
