#include "app/library/compressed_audio_check.hpp"

#include <algorithm>
#include <exception>

#include "platform/audio/audio_file.hpp"
#include "platform/audio/pcm_buffer.hpp"

namespace quorvane::library {

bool isCompleteAudio(const std::filesystem::path& file) {
    constexpr std::uint32_t probeFrames = 1024;
    try {
        platform::audio::AudioFile audio(file.string());
        const std::int64_t length = audio.length();
        if (length <= 0) return false;
        platform::audio::PcmBuffer buffer(audio.format(), probeFrames);
        if (audio.read(buffer) == 0) return false;
        audio.setFramePosition(std::max<std::int64_t>(0, length - probeFrames));
        return audio.read(buffer) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace quorvane::library
