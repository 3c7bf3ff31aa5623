// Audio inputs the recognizer tests share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/shared/audio_sample_source.hpp"
#include "platform/audio/pcm_buffer.hpp"

namespace kestrune::asr::testing {

// A mono buffer holding the samples.
inline platform::audio::PcmBuffer monoBuffer(const std::vector<float>& samples, double sampleRate = 16000) {
    platform::audio::PcmBuffer buffer({sampleRate, 1}, std::uint32_t(samples.size()));
    std::copy(samples.begin(), samples.end(), buffer.channel(0));
    buffer.setFrameLength(std::uint32_t(samples.size()));
    return buffer;
}

// The chunk processor with its default settings over the samples.
inline ChunkProcessor processorOver(std::vector<float> samples) {
    return ChunkProcessor(std::make_shared<ArrayAudioSampleSource>(std::move(samples)));
}

}  // namespace kestrune::asr::testing
