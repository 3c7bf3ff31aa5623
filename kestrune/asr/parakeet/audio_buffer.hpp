// A bounded ring of 32-bit float samples between a producer that appends and a consumer that
// takes chunks, with a record of the chunks handed out. Every operation holds the buffer's lock,
// so calls from several threads never interleave.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "platform/base/date.hpp"

namespace kestrune::asr {

class AudioBuffer {
public:
    struct ChunkInfo {
        std::int64_t startSample;  // position in the stream of appended samples
        std::int64_t endSample;    // exclusive
        platform::Date timestamp;
    };

    explicit AudioBuffer(std::int64_t capacity);

    // Appends nothing and throws ASRError.processingFailed when the samples do not fit.
    void append(std::span<const float> samples);
    // Exactly `size` samples, or nothing when fewer are held.
    std::optional<std::vector<float>> getChunk(std::int64_t size);
    // The requested size, or what is held when that is less and partial chunks are allowed.
    std::optional<std::vector<float>> getChunkWithPartial(std::int64_t requestedSize, bool allowPartial);
    std::vector<float> peekAvailable() const;
    std::int64_t availableSamples() const;
    // Empties the samples and the chunk records.
    void clear();
    // Held samples over capacity.
    float utilization() const;
    std::vector<ChunkInfo> processedChunks() const;

private:
    std::vector<float> readUnlocked(std::int64_t count) const;

    const AppLogger logger_{"AudioBuffer"};
    mutable std::mutex lock_;
    std::vector<float> buffer_;
    const std::int64_t capacity_;
    std::int64_t writePosition_ = 0;
    std::int64_t readPosition_ = 0;
    std::int64_t count_ = 0;
    std::int64_t samplesTaken_ = 0;
    std::vector<ChunkInfo> processedChunks_;
};

}  // namespace kestrune::asr
