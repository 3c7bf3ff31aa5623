#include "platform/audio/sample_buffer.hpp"

#include <cstring>

namespace platform::audio {
namespace {

std::uint32_t bytesPerSample(SampleLayout layout) { return layout == SampleLayout::int16 ? 2 : 4; }

float decode(const char* at, SampleLayout layout) {
    switch (layout) {
    case SampleLayout::float32: {
        float value;
        std::memcpy(&value, at, 4);
        return value;
    }
    case SampleLayout::int16: {
        std::int16_t value;
        std::memcpy(&value, at, 2);
        return float(value) / 32768.0f;
    }
    case SampleLayout::int32: {
        std::int32_t value;
        std::memcpy(&value, at, 4);
        return float(double(value) / 2147483648.0);
    }
    }
    return 0;
}

}  // namespace

std::uint32_t StreamDescription::bytesPerFrame() const { return bytesPerSample(layout) * channelCount; }

std::optional<AudioFormat> StreamDescription::format() const {
    if (channelCount == 0 || !(sampleRate > 0)) return std::nullopt;
    return AudioFormat{sampleRate, channelCount};
}

SampleBuffer::SampleBuffer(std::optional<StreamDescription> description, std::string bytes)
    : description_(description), bytes_(std::move(bytes)) {}

std::int64_t SampleBuffer::numSamples() const {
    if (!description_ || description_->bytesPerFrame() == 0) return 0;
    return std::int64_t(bytes_.size() / description_->bytesPerFrame());
}

int SampleBuffer::copyPcmData(std::int64_t start, std::int64_t frames, PcmBuffer& destination) const {
    if (!description_) return formatMissingStatus;
    if (start < 0 || frames < 0 || start + frames > numSamples() || frames > destination.frameCapacity())
        return invalidRangeStatus;
    const StreamDescription& d = *description_;
    if (destination.format().channelCount != d.channelCount) return formatMismatchStatus;
    const std::uint32_t sampleBytes = bytesPerSample(d.layout);
    const std::size_t total = std::size_t(numSamples());
    for (std::uint32_t c = 0; c < d.channelCount; ++c) {
        float* out = destination.channel(c);
        for (std::int64_t i = 0; i < frames; ++i) {
            const std::size_t frame = std::size_t(start + i);
            // Interleaved: frame by frame; planar: one channel's frames after the other's.
            const std::size_t index = d.interleaved ? frame * d.channelCount + c : c * total + frame;
            out[i] = decode(bytes_.data() + index * sampleBytes, d.layout);
        }
    }
    destination.setFrameLength(std::uint32_t(frames));
    return 0;
}

}  // namespace platform::audio
