#include "platform/audio/resampler.hpp"

#include <soxr.h>

#include <algorithm>
#include <vector>

namespace platform::audio {

namespace {

std::vector<float*> advanced(float* const* channels, std::uint32_t count, std::size_t by) {
    std::vector<float*> moved(count);
    for (std::uint32_t c = 0; c < count; ++c) moved[c] = channels[c] + by;
    return moved;
}

}  // namespace

Resampler::Resampler(double inputRate, double outputRate, std::uint32_t channelCount)
    : inputRate_(inputRate), outputRate_(outputRate), channelCount_(channelCount) {
    if (!(inputRate > 0) || !(outputRate > 0) || channelCount == 0)
        throw ResamplerError("Invalid sample rates or channel count for resampling");
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    handle_ = soxr_create(inputRate, outputRate, channelCount, &error, &io, &quality, nullptr);
    if (error) throw ResamplerError(error);
}

Resampler::~Resampler() { soxr_delete(handle_); }

std::size_t Resampler::process(const float* const* input, std::size_t frames, float* const* output,
                               std::size_t capacity) {
    std::vector<const float*> in(input, input + channelCount_);
    std::size_t written = 0;
    std::vector<float> sink(channelCount_ * 4096);
    while (frames > 0) {
        // Once the caller's room is used up, the rest is run through a scratch buffer so that
        // all input is consumed and the filter state stays continuous.
        std::vector<float*> out;
        std::size_t room = capacity - written;
        if (room > 0) {
            out = advanced(output, channelCount_, written);
        } else {
            room = 4096;
            for (std::uint32_t c = 0; c < channelCount_; ++c) out.push_back(sink.data() + c * 4096);
        }
        std::size_t used = 0;
        std::size_t made = 0;
        soxr_error_t error = soxr_process(handle_, static_cast<soxr_in_t>(in.data()), frames, &used,
                                          static_cast<soxr_out_t>(out.data()), room, &made);
        if (error) throw ResamplerError(error);
        if (capacity > written) written += made;
        for (auto& pointer : in) pointer += used;
        frames -= used;
    }
    return written;
}

std::size_t Resampler::flush(float* const* output, std::size_t capacity) {
    std::size_t written = 0;
    while (written < capacity) {
        std::size_t made = 0;
        std::vector<float*> out = advanced(output, channelCount_, written);
        soxr_error_t error =
            soxr_process(handle_, nullptr, 0, nullptr, static_cast<soxr_out_t>(out.data()), capacity - written, &made);
        if (error) throw ResamplerError(error);
        if (made == 0) break;
        written += made;
    }
    soxr_clear(handle_);
    return written;
}

std::size_t Resampler::convertAll(const float* const* input, std::size_t frames, float* const* output,
                                  std::size_t capacity) {
    std::size_t written = process(input, frames, output, capacity);
    std::vector<float*> rest = advanced(output, channelCount_, written);
    return written + flush(rest.data(), capacity - written);
}

}  // namespace platform::audio
