#include "platform/audio/pcm_buffer.hpp"

#include <stdexcept>

namespace platform::audio {

PcmBuffer::PcmBuffer(AudioFormat format, std::uint32_t frameCapacity)
    : format_(format),
      frameCapacity_(frameCapacity),
      channels_(format.channelCount, std::vector<float>(frameCapacity, 0.0f)) {}

void PcmBuffer::setFrameLength(std::uint32_t frames) {
    if (frames > frameCapacity_) throw std::length_error("PCM frame length above capacity");
    frameLength_ = frames;
}

std::vector<float*> PcmBuffer::channelPointers() {
    std::vector<float*> pointers;
    for (auto& samples : channels_) pointers.push_back(samples.data());
    return pointers;
}

std::vector<const float*> PcmBuffer::channelPointers() const {
    std::vector<const float*> pointers;
    for (const auto& samples : channels_) pointers.push_back(samples.data());
    return pointers;
}

}  // namespace platform::audio
