// The chunk sizes of the end-of-utterance streaming models. A chunk holds `chunkSamples`; the
// stream advances `shiftSamples` after it, and the chunk decodes its first `validOutputLen`
// encoder frames, which cover those samples; the rest is look-ahead seen again by the next chunk.
#pragma once

#include <cstdint>
#include <string>

#include "kestrune/shared/repo.hpp"

namespace kestrune::asr {

enum class StreamingChunkSize { ms160, ms320, ms1280 };

struct StreamingChunkSizeInfo {
    std::int64_t chunkSamples;
    std::int64_t shiftSamples;
    std::int64_t durationMs;  // 630 for ms320, as the models are published
    std::int64_t melFrames;
    std::int64_t validOutputLen;
    std::int64_t preCacheSize;
    const char* modelSubdirectory;

    // Milliseconds of one decoded encoder frame: 40 at 160 ms chunks, else 80.
    std::int64_t frameDurationMs() const;
};

const StreamingChunkSizeInfo& info(StreamingChunkSize size);
Repo repo(StreamingChunkSize size);

}  // namespace kestrune::asr
