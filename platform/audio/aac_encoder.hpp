// Writing mono or multi-channel float audio as AAC in an MPEG-4 audio file (.m4a) with
// FFmpeg's native AAC encoder.
//
//   platform::audio::AacEncoder encoder("/rec/partial-mix.m4a", {48000, 1}, 64000);
//   encoder.write(block);            // any number of frames per call
//   encoder.close();                 // writes the last frames and the index; throws on failure
#pragma once

#include "platform/audio/audio_file.hpp"
#include "platform/audio/pcm_buffer.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

class AacEncoder {
public:
    // Replaces whatever is at the path (a link is removed, its target left alone) with a
    // new file, 0600, and starts the stream. Throws AudioFileError with FFmpeg's or the
    // system's message.
    AacEncoder(const std::string& path, AudioFormat format, std::int64_t bitRate);
    // Without close() the file is left unfinished (not playable); nothing throws here.
    ~AacEncoder();
    AacEncoder(const AacEncoder&) = delete;
    AacEncoder& operator=(const AacEncoder&) = delete;

    AudioFormat format() const;

    // Appends the buffer's frameLength() frames; its channel count must match. Throws
    // AudioFileError.
    void write(const PcmBuffer& buffer);
    // Encodes what is left, writes the file's index and closes it. Throws AudioFileError.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::audio
