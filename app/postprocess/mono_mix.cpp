#include "app/postprocess/mono_mix.hpp"

#include <algorithm>

namespace quorvane::postprocess {

void averageChannels(const platform::audio::PcmBuffer& buffer, float* mono) {
    const std::uint32_t frames = buffer.frameLength();
    const std::uint32_t channels = buffer.format().channelCount;
    std::copy(buffer.channel(0), buffer.channel(0) + frames, mono);
    for (std::uint32_t c = 1; c < channels; ++c) {
        const float* samples = buffer.channel(c);
        for (std::uint32_t i = 0; i < frames; ++i) mono[i] += samples[i];
    }
    if (channels > 1) {
        const float scale = 1.0f / static_cast<float>(channels);
        for (std::uint32_t i = 0; i < frames; ++i) mono[i] *= scale;
    }
}

}  // namespace quorvane::postprocess
