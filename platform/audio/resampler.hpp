// Sample-rate conversion of planar float audio with soxr at its very-high quality setting.
//
//   platform::audio::Resampler resampler(48000, 16000, 1);
//   std::size_t made = resampler.convertAll(in.data(), in.size(), out.data(), out.size());
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

struct soxr;

namespace platform::audio {

class ResamplerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Resampler {
public:
    // Throws ResamplerError (soxr's message) for rates or a channel count soxr refuses.
    Resampler(double inputRate, double outputRate, std::uint32_t channelCount);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }
    std::uint32_t channelCount() const { return channelCount_; }

    // Streaming: consumes all `frames` input frames (one pointer per channel) and writes what
    // the filter has ready, at most `capacity` frames per channel; returns the frames written.
    // Output the filter still holds comes with later input or with flush(). Frames that did
    // not fit in `capacity` are discarded.
    std::size_t process(const float* const* input, std::size_t frames, float* const* output, std::size_t capacity);
    // Ends the stream: writes the filter's remaining output, at most `capacity` frames.
    // The resampler can then start a new stream.
    std::size_t flush(float* const* output, std::size_t capacity);

    // One whole buffer as its own stream (input, then end of stream) until `capacity` output
    // frames are written or the filter has nothing more. Returns the frames written.
    std::size_t convertAll(const float* const* input, std::size_t frames, float* const* output, std::size_t capacity);

    // Mono conveniences.
    std::size_t convertAll(const float* input, std::size_t frames, float* output, std::size_t capacity) {
        return convertAll(&input, frames, &output, capacity);
    }

private:
    soxr* handle_ = nullptr;
    double inputRate_;
    double outputRate_;
    std::uint32_t channelCount_;
};

}  // namespace platform::audio
