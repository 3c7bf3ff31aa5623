#include "app/postprocess/audio_loader.hpp"

#include <cmath>
#include <memory>

#include "app/postprocess/cancellation_error.hpp"
#include "app/postprocess/mono_mix.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/loaded_duration.hpp"
#include "platform/audio/resampler.hpp"

namespace quorvane::postprocess {

using platform::audio::PcmBuffer;
using transcription::TranscriptionError;

std::vector<float> AudioLoader::load16k(const std::filesystem::path& path, std::stop_token stop, double maxSeconds) {
    platform::audio::AudioFile file(path.string());
    const platform::audio::AudioFormat source = file.format();
    platform::audio::requireLoadableFrames(file, file.length(), maxSeconds);

    std::unique_ptr<platform::audio::Resampler> converter;
    try {
        converter = std::make_unique<platform::audio::Resampler>(source.sampleRate, format.sampleRate, 1);
    } catch (const platform::audio::ResamplerError&) {
        throw TranscriptionError("Can't convert " + path.filename().string() + " to 16 kHz.");
    }

    std::vector<float> samples;
    std::unique_ptr<PcmBuffer> input;
    std::vector<float> mono;
    std::vector<float> converted;
    // Room for one step's output plus what the filter may still hold back.
    const auto room = static_cast<std::size_t>(std::ceil(stepFrames * format.sampleRate / source.sampleRate)) + 16384;
    try {
        // The file's length is what its bytes can hold, so the room reserved is for audio that is there.
        samples.reserve(static_cast<std::size_t>(std::floor(static_cast<double>(std::max<std::int64_t>(file.length(), 0)) *
                                                            format.sampleRate / source.sampleRate)) + 1024);
        input = std::make_unique<PcmBuffer>(source, stepFrames);
        mono.resize(stepFrames);
        converted.resize(room);
    } catch (const std::bad_alloc&) {
        throw TranscriptionError("Can't allocate audio buffers.");
    }

    bool finished = false;
    while (!finished) {
        if (stop.stop_requested()) throw CancellationError();
        // A damaged stream, or a file cut short while it is read, fails the load naming the file:
        // ending the samples there would pass for a shorter recording.
        const std::uint32_t frames = file.read(*input, stepFrames);
        // The stream may run past the length its container states.
        platform::audio::requireLoadableFrames(file, file.framePosition(), maxSeconds);
        float* out = converted.data();
        std::size_t made = 0;
        if (frames > 0) {
            averageChannels(*input, mono.data());
            const float* in = mono.data();
            made = converter->process(&in, frames, &out, room);
        } else {
            made = converter->flush(&out, room);
            finished = true;
        }
        try {
            samples.insert(samples.end(), converted.begin(), converted.begin() + static_cast<std::ptrdiff_t>(made));
        } catch (const std::bad_alloc&) {
            throw TranscriptionError("Can't allocate audio buffers.");
        }
    }
    return samples;
}

}  // namespace quorvane::postprocess
