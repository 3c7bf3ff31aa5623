#pragma once

#include <stdexcept>

namespace platform::audio {

// Names the file and what is wrong with it, in FFmpeg's own text where FFmpeg found it
// ("call.m4a: Invalid data found when processing input").
class AudioFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file was cut short while it was read (another program rewriting it): what was read is
// no shorter recording, unlike a damaged packet's end of the audio.
class AudioFileChangedError : public AudioFileError {
public:
    using AudioFileError::AudioFileError;
};

}  // namespace platform::audio
