#pragma once

#include "platform/audio/pcm_buffer.hpp"

namespace quorvane::postprocess {

// Writes the average of the buffer's channels over its frame length to `mono`
// (a single channel is copied as it is).
void averageChannels(const platform::audio::PcmBuffer& buffer, float* mono);

}  // namespace quorvane::postprocess
