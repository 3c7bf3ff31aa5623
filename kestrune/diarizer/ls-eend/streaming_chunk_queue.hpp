// A float buffer read in overlapping chunks: each chunk carries its left and right context, the
// read position advances by the chunk alone. A new or reset queue holds the left context as
// zeros, so the first chunk sees silence before it. Lengths are in frames of `stride` floats.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrune {

class StreamingChunkQueue {
public:
    StreamingChunkQueue(std::int64_t chunkLength, std::int64_t leftContextLength, std::int64_t rightContextLength,
                        std::int64_t stride);

    std::int64_t readyChunks() const;
    std::int64_t unreadFloats() const { return static_cast<std::int64_t>(buffer_.size()) - head_; }
    // Dead data counts: a queue holding only its initial zeros is not empty.
    bool isEmpty() const { return buffer_.empty(); }
    bool hasChunk() const { return unreadFloats() >= paddedChunkFloats_; }
    std::int64_t head() const { return head_; }
    std::int64_t contextFloats() const { return contextFloats_; }
    std::int64_t chunkFloats() const { return chunkFloats_; }

    void append(std::span<const float> values);
    // One chunk with its context (a copy), or nothing.
    std::optional<std::vector<float>> popNextChunk();
    // Every whole chunk with their shared context in one run, or nothing.
    std::optional<std::vector<float>> popAllChunks();
    void reset();

private:
    std::int64_t stride_, contextFloats_, chunkFloats_, paddedChunkFloats_, leftContextFloats_;
    std::int64_t head_ = 0;
    std::vector<float> buffer_;
};

}  // namespace kestrune
