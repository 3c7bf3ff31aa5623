#include "kestrune/diarizer/ls-eend/streaming_chunk_queue.hpp"

#include <algorithm>
#include <stdexcept>

namespace kestrune {

namespace {

std::int64_t checkedProduct(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) throw std::overflow_error("chunk queue size overflows");
    return product;
}

}  // namespace

StreamingChunkQueue::StreamingChunkQueue(std::int64_t chunkLength, std::int64_t leftContextLength,
                                         std::int64_t rightContextLength, std::int64_t stride)
    : stride_(stride),
      contextFloats_(checkedProduct(leftContextLength + rightContextLength, stride)),
      chunkFloats_(checkedProduct(chunkLength, stride)),
      paddedChunkFloats_(checkedProduct(chunkLength + leftContextLength + rightContextLength, stride)),
      leftContextFloats_(checkedProduct(leftContextLength, stride)) {
    buffer_.reserve(static_cast<std::size_t>(checkedProduct(2, paddedChunkFloats_)));
    buffer_.assign(static_cast<std::size_t>(leftContextFloats_), 0.0f);
}

std::int64_t StreamingChunkQueue::readyChunks() const {
    if (chunkFloats_ <= 0) return 0;
    return std::max<std::int64_t>(0, (unreadFloats() - contextFloats_) / chunkFloats_);
}

void StreamingChunkQueue::append(std::span<const float> values) {
    // Dead data goes only when the append would grow the buffer.
    if (buffer_.size() + values.size() > buffer_.capacity()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + head_);
        head_ = 0;
    }
    buffer_.insert(buffer_.end(), values.begin(), values.end());
}

std::optional<std::vector<float>> StreamingChunkQueue::popNextChunk() {
    if (!hasChunk()) return std::nullopt;
    std::vector<float> chunk(buffer_.begin() + head_, buffer_.begin() + head_ + paddedChunkFloats_);
    head_ += chunkFloats_;
    return chunk;
}

std::optional<std::vector<float>> StreamingChunkQueue::popAllChunks() {
    if (!hasChunk()) return std::nullopt;
    const std::int64_t chunks = (unreadFloats() - contextFloats_) / chunkFloats_;
    const std::int64_t length = chunks * chunkFloats_ + contextFloats_;
    std::vector<float> run(buffer_.begin() + head_, buffer_.begin() + head_ + length);
    head_ += chunks * chunkFloats_;
    return run;
}

void StreamingChunkQueue::reset() {
    head_ = 0;
    buffer_.clear();
    buffer_.assign(static_cast<std::size_t>(leftContextFloats_), 0.0f);
}

}  // namespace kestrune
