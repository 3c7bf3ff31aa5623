// Reading any audio file FFmpeg can demux and decode, as planar float frames at the file's
// own rate and channel count, with a settable frame position (like a seekable PCM file).
//
//   platform::audio::AudioFile file("call.m4a");            // throws AudioFileError
//   platform::audio::PcmBuffer piece(file.format(), 48000);
//   while (file.read(piece) > 0) consume(piece);
#pragma once

#include "platform/audio/pcm_buffer.hpp"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform::audio {

// Carries FFmpeg's own error text ("Invalid data found when processing input", ...).
class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioFile {
public:
    // Opens the file's best audio stream. Throws AudioFileError with FFmpeg's message when the
    // file cannot be opened, holds no audio stream or has no decoder. A CAF that its writer
    // never closed (its header still states the audio size of a new file) is read to the
    // last whole packet it holds.
    explicit AudioFile(const std::string& path);
    ~AudioFile();
    AudioFile(AudioFile&&) noexcept;
    AudioFile& operator=(AudioFile&&) noexcept;

    // The file's own rate and channel count; reads deliver float planar frames in it.
    AudioFormat format() const;
    // Length in frames as the container states it (or as counted from its packets when it
    // states none). Reads simply end early when the stream holds fewer.
    std::int64_t length() const;

    std::int64_t framePosition() const;
    // Takes effect on the next read; positions beyond the end read nothing.
    void setFramePosition(std::int64_t frame);

    // Reads up to `frames` frames (never more than the buffer's capacity) from the frame
    // position, sets the buffer's frame length to the frames read and advances the position.
    // Returns 0 at the end of the file. The buffer must have the file's channel count.
    // Throws AudioFileError when decoding fails.
    std::uint32_t read(PcmBuffer& buffer, std::uint32_t frames);
    std::uint32_t read(PcmBuffer& buffer) { return read(buffer, buffer.frameCapacity()); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::audio
