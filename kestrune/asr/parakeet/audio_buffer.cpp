#include "kestrune/asr/parakeet/audio_buffer.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "kestrune/shared/asr_error.hpp"
#include "platform/base/locked_field.hpp"

namespace kestrune::asr {

AudioBuffer::AudioBuffer(std::int64_t capacity)
    : buffer_(static_cast<std::size_t>(std::max<std::int64_t>(capacity, 0))),
      capacity_(std::max<std::int64_t>(capacity, 0)) {}

void AudioBuffer::append(std::span<const float> samples) {
    std::lock_guard guard(lock_);
    const auto incoming = static_cast<std::int64_t>(samples.size());
    if (incoming > capacity_ - count_) {
        const auto message = "Audio buffer overflow: " + std::to_string(incoming) + " samples do not fit, " +
                             std::to_string(capacity_ - count_) + " of " + std::to_string(capacity_) + " free";
        logger_.error(message);
        throw ASRError::processingFailed(message);
    }
    for (float sample : samples) {
        buffer_[static_cast<std::size_t>(writePosition_)] = sample;
        writePosition_ = (writePosition_ + 1) % capacity_;
    }
    count_ += incoming;
}

std::optional<std::vector<float>> AudioBuffer::getChunk(std::int64_t size) { return getChunkWithPartial(size, false); }

std::optional<std::vector<float>> AudioBuffer::getChunkWithPartial(std::int64_t requestedSize, bool allowPartial) {
    std::lock_guard guard(lock_);
    if (requestedSize <= 0 || count_ == 0) return std::nullopt;
    if (count_ < requestedSize && !allowPartial) return std::nullopt;
    const auto size = std::min(requestedSize, count_);
    auto chunk = readUnlocked(size);
    readPosition_ = (readPosition_ + size) % capacity_;
    count_ -= size;
    processedChunks_.push_back({samplesTaken_, samplesTaken_ + size, std::chrono::system_clock::now()});
    samplesTaken_ += size;
    return chunk;
}

std::vector<float> AudioBuffer::peekAvailable() const {
    std::lock_guard guard(lock_);
    return readUnlocked(count_);
}

std::int64_t AudioBuffer::availableSamples() const { return platform::lockedCopy(lock_, count_); }

void AudioBuffer::clear() {
    std::lock_guard guard(lock_);
    writePosition_ = readPosition_ = count_ = 0;
    processedChunks_.clear();
}

float AudioBuffer::utilization() const {
    std::lock_guard guard(lock_);
    return capacity_ > 0 ? static_cast<float>(count_) / static_cast<float>(capacity_) : 0.0f;
}

std::vector<AudioBuffer::ChunkInfo> AudioBuffer::processedChunks() const {
    return platform::lockedCopy(lock_, processedChunks_);
}

std::vector<float> AudioBuffer::readUnlocked(std::int64_t count) const {
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        samples.push_back(buffer_[static_cast<std::size_t>((readPosition_ + i) % capacity_)]);
    return samples;
}

}  // namespace kestrune::asr
