// Writing a PCM buffer as a WAV file (16-bit integer or 32-bit float samples, interleaved),
// for fixtures and simple exports.
//
//   platform::audio::writeWavFile("/tmp/x/tone.wav", buffer, platform::audio::WavSampleType::int16);
#pragma once

#include "platform/audio/pcm_buffer.hpp"

#include <string>

namespace platform::audio {

enum class WavSampleType { int16, float32 };

// Writes the buffer's `frameLength()` frames. The file is created 0600. Throws
// std::runtime_error "Cannot write <path>: <why>" when the file cannot be written, or when
// the samples are more bytes than a WAV file's 32-bit sizes state (nothing is written then).
void writeWavFile(const std::string& path, const PcmBuffer& buffer, WavSampleType type);

}  // namespace platform::audio
