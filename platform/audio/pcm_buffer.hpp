// Planar 32-bit float PCM audio in memory: the shared currency of the audio layer.
//
//   platform::audio::PcmBuffer buffer({16000, 1}, 480000);
//   std::copy(samples.begin(), samples.end(), buffer.channel(0));
//   buffer.setFrameLength(samples.size());
#pragma once

#include <cstdint>
#include <vector>

namespace platform::audio {

// Rate and channel count of float, non-interleaved audio.
struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;

    bool operator==(const AudioFormat&) const = default;
};

class PcmBuffer {
public:
    // Allocates `frameCapacity` zeroed frames per channel; the frame length starts at 0.
    PcmBuffer(AudioFormat format, std::uint32_t frameCapacity);

    const AudioFormat& format() const { return format_; }
    std::uint32_t frameCapacity() const { return frameCapacity_; }
    // Frames in use, at most the capacity.
    std::uint32_t frameLength() const { return frameLength_; }
    // Throws std::length_error above the capacity.
    void setFrameLength(std::uint32_t frames);

    // Contiguous samples of one channel, `frameCapacity()` long.
    float* channel(std::uint32_t index) { return channels_[index].data(); }
    const float* channel(std::uint32_t index) const { return channels_[index].data(); }
    // Pointers to every channel, in channel order (for routines that take planar arrays).
    std::vector<float*> channelPointers();
    std::vector<const float*> channelPointers() const;

private:
    AudioFormat format_;
    std::uint32_t frameCapacity_;
    std::uint32_t frameLength_ = 0;
    std::vector<std::vector<float>> channels_;
};

}  // namespace platform::audio
