#include "app/library_model/compressed_audio_check.hpp"

#include <cstdint>
#include <exception>

#include "platform/audio/audio_file.hpp"
#include "platform/audio/pcm_buffer.hpp"

namespace quorvane::library {

bool isCompleteAudio(const std::filesystem::path& file) {
    // The whole stream is decoded, in blocks of bounded memory: damage in its middle (packets
    // the decoder refuses and skips) leaves fewer frames than the container states.
    constexpr std::uint32_t blockFrames = 16384;
    try {
        platform::audio::AudioFile audio(file.string());
        const std::int64_t length = audio.length();
        if (length <= 0) return false;
        platform::audio::PcmBuffer buffer(audio.format(), blockFrames);
        std::int64_t decoded = 0;
        while (const std::uint32_t frames = audio.read(buffer)) decoded += frames;
        return decoded >= length;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace quorvane::library
