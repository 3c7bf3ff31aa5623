// Reading any audio file FFmpeg can demux and decode, as planar float frames at the file's
// own rate and channel count, with a settable frame position (like a seekable PCM file).
//
//   platform::audio::AudioFile file("call.m4a");            // throws AudioFileError
//   platform::audio::PcmBuffer piece(file.format(), 48000);
//   while (file.read(piece) > 0) consume(piece);
#pragma once

#include "platform/audio/audio_file_error.hpp"
#include "platform/audio/pcm_buffer.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

class AudioFile {
public:
    // The formats a reader takes: outside them a header states what no recording holds, and
    // the buffers made for it would be vast (a rate of 1 Hz is 16,000 output samples per input
    // sample at 16 kHz; 65,535 channels of one read step are 16 GB).
    static constexpr int minSampleRate = 1000;
    static constexpr int maxSampleRate = 768000;
    static constexpr std::uint32_t maxChannels = 64;

    // Opens the file's best audio stream. Throws AudioFileError "<path>: <what is wrong>" (FFmpeg's
    // message, or the rate or channel count outside the bounds above) when the file cannot be
    // opened (also when it is no regular file: a named pipe, a device, a folder), holds no audio
    // stream or has no decoder. A CAF that its writer never closed (its
    // header still states the audio size of a new file) is read to the last whole packet it holds.
    explicit AudioFile(const std::string& path);
    ~AudioFile();
    AudioFile(AudioFile&&) noexcept;
    AudioFile& operator=(AudioFile&&) noexcept;

    // The path the file was opened at, as its errors name it.
    const std::string& path() const;
    // The file's own rate and channel count; reads deliver float planar frames in it. A part of
    // the stream at another rate is resampled to it; one at a rate outside the bounds above
    // is a read error naming the frame where it begins.
    AudioFormat format() const;
    // Length in frames as the container states it, but never more than the file's bytes can
    // hold: samples of a fixed size are counted from the bytes, and a compressed stream whose
    // stated length no such file could hold (or that states none) is counted from its packets.
    // Reads simply end early when the stream holds fewer.
    std::int64_t length() const;

    std::int64_t framePosition() const;
    // Takes effect on the next read; positions beyond the end read nothing.
    void setFramePosition(std::int64_t frame);

    // Reads up to `frames` frames (never more than the buffer's capacity) from the frame
    // position, sets the buffer's frame length to the frames read and advances the position.
    // Returns 0 at the end of the file. The buffer must have the file's channel count.
    // Throws AudioFileError "<path>: <what is wrong>" when decoding fails, a decoded sample is
    // NaN or infinite, and AudioFileChangedError when the stream ends on a file that was cut
    // short since it was opened; a read that had frames before the failure returns them, and
    // the next read throws (unless the position is set again first).
    std::uint32_t read(PcmBuffer& buffer, std::uint32_t frames);
    std::uint32_t read(PcmBuffer& buffer) { return read(buffer, buffer.frameCapacity()); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::audio
