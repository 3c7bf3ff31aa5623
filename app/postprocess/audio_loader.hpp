#pragma once

#include <filesystem>
#include <stop_token>
#include <vector>

#include "platform/audio/loaded_duration.hpp"
#include "platform/audio/pcm_buffer.hpp"

namespace quorvane::postprocess {

// Loads any readable audio file as the engines want it: mono 32-bit floats at 16 kHz.
class AudioLoader {
public:
    static constexpr platform::audio::AudioFormat format{16000, 1};
    static constexpr std::uint32_t stepFrames = 65536;

    // Throws platform::audio::AudioFileError (naming the file) when the file can't be opened, its
    // first read fails or it holds more audio than a file is loaded whole for
    // (`maxSeconds`, stated or decoded: a stream may run past the length its header states);
    // transcription::TranscriptionError "Can't convert <name> to 16 kHz."
    // when its rate can't be converted, "Can't allocate audio buffers." when memory runs out;
    // transcription::CancellationError when `stop` was requested (checked before every step). A read error
    // after the first frames ends the samples there, without error, but a file cut short while
    // it is read throws platform::audio::AudioFileChangedError.
    static std::vector<float> load16k(const std::filesystem::path& path, std::stop_token stop = {},
                                      double maxSeconds = platform::audio::maxLoadedSeconds);
};

}  // namespace quorvane::postprocess
