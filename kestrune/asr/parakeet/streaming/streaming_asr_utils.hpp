// The recurring chores of a streaming recognizer: converting and appending incoming audio,
// flushing what is left at the end of a stream, resetting the shared stream state, and token ids
// to text. Stateless; the buffers belong to the calling recognizer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "platform/audio/pcm_buffer.hpp"

namespace kestrune::asr {

struct StreamingAsrUtils {
    // Appends the buffer converted to 16 kHz mono; on a conversion error the samples are unchanged.
    static void appendAudio(const platform::audio::PcmBuffer& buffer, const AudioConverter& converter,
                            std::vector<float>& audioBuffer);

    static void resetSharedState(std::vector<float>& audioBuffer, std::vector<std::int64_t>& accumulatedTokenIds,
                                 std::int64_t& processedChunks);

    // Hands every full chunk still buffered, then the rest padded with zeros to a full chunk, to
    // processChunk, and empties the buffer. False when the buffer was empty. When processChunk
    // throws, the error is passed on and the buffer keeps what was not processed, padded.
    static bool processRemainingAudio(std::vector<float>& audioBuffer, std::int64_t chunkSamples,
                                      const std::function<void(const std::vector<float>&)>& processChunk) {
        return processRemainingAudio(audioBuffer, chunkSamples, chunkSamples, processChunk);
    }
    // The same for chunks that overlap: the stream advances `stepSamples` after each chunk, and
    // each chunk decodes its first `stepSamples`. Zero-padded chunks follow until every buffered
    // sample has been decoded.
    static bool processRemainingAudio(std::vector<float>& audioBuffer, std::int64_t chunkSamples,
                                      std::int64_t stepSamples,
                                      const std::function<void(const std::vector<float>&)>& processChunk);

    static std::string decodeTokens(const std::vector<std::int64_t>& ids, const Tokenizer& tokenizer) {
        return tokenizer.decode(ids);
    }
};

}  // namespace kestrune::asr
