// A media sample buffer as a capture callback hands it over: an optional description of the
// stream (rate, channels, sample layout) and the PCM bytes as they came.
//
//   platform::audio::SampleBuffer captured(
//       platform::audio::StreamDescription{48000, 2, platform::audio::SampleLayout::int16, true}, bytes);
//   platform::audio::PcmBuffer buffer(captured.formatDescription()->format(), captured.numSamples());
//   int status = captured.copyPcmData(0, captured.numSamples(), buffer);   // 0 on success
#pragma once

#include "platform/audio/pcm_buffer.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::audio {

enum class SampleLayout { float32, int16, int32 };

struct StreamDescription {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;
    SampleLayout layout = SampleLayout::float32;
    bool interleaved = true;

    std::uint32_t bytesPerFrame() const;
    // Absent when no float format can stand for it (no channels, a rate that is not positive).
    std::optional<AudioFormat> format() const;
    bool operator==(const StreamDescription&) const = default;
};

class SampleBuffer {
public:
    // Status of copyPcmData: the requested frames are not all in the buffer, or the
    // destination does not have the stream's channel count.
    static constexpr int invalidRangeStatus = -12731;
    static constexpr int formatMismatchStatus = -12732;
    static constexpr int formatMissingStatus = -12733;

    // `bytes` holds whole frames of `description`; trailing bytes of a partial frame are ignored.
    SampleBuffer(std::optional<StreamDescription> description, std::string bytes);

    const std::optional<StreamDescription>& formatDescription() const { return description_; }
    const std::string& bytes() const { return bytes_; }
    // Frames held (0 without a description).
    std::int64_t numSamples() const;

    // Decodes frames start ... start + frames - 1 into channels 0 ... of `destination` from
    // position 0 as float (integers scaled to -1 ... 1) and sets its frame length. Returns 0,
    // or one of the statuses above with `destination` untouched.
    int copyPcmData(std::int64_t start, std::int64_t frames, PcmBuffer& destination) const;

private:
    std::optional<StreamDescription> description_;
    std::string bytes_;
};

}  // namespace platform::audio
