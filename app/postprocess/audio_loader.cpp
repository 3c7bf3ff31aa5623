#include "app/postprocess/audio_loader.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/postprocess/mono_mix.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcription_error.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/loaded_duration.hpp"
#include "platform/audio/resampler.hpp"

namespace quorvane::postprocess {

using platform::audio::PcmBuffer;
using transcription::TranscriptionError;

namespace {

// Ten minutes at 16 kHz.
constexpr std::size_t pieceSamples = std::size_t{16000} * 600;

// Samples go into the room reserved from the stated length, then into pieces: a stream longer
// than its header states never makes the whole vector grow (by doubling, up to three times its
// size while it moves; a day at 16 kHz is 5.5 GB).
void keep(std::vector<float>& samples, std::vector<std::vector<float>>& pieces, const float* from, std::size_t count) {
    if (pieces.empty()) {
        const std::size_t fits = std::min(count, samples.capacity() - samples.size());
        samples.insert(samples.end(), from, from + fits);
        from += fits;
        count -= fits;
    }
    while (count > 0) {
        if (pieces.empty() || pieces.back().size() == pieces.back().capacity()) {
            pieces.emplace_back().reserve(pieceSamples);
        }
        std::vector<float>& piece = pieces.back();
        const std::size_t fits = std::min(count, piece.capacity() - piece.size());
        piece.insert(piece.end(), from, from + fits);
        from += fits;
        count -= fits;
    }
}

// One vector of exactly the samples kept, each piece let go once it is copied.
std::vector<float> joined(std::vector<float> samples, std::vector<std::vector<float>> pieces) {
    if (pieces.empty()) return samples;
    std::size_t total = samples.size();
    for (const auto& piece : pieces) total += piece.size();
    std::vector<float> all;
    all.reserve(total);
    all.insert(all.end(), samples.begin(), samples.end());
    samples = {};
    for (auto& piece : pieces) {
        all.insert(all.end(), piece.begin(), piece.end());
        piece = {};
    }
    return all;
}

}  // namespace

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
    std::vector<std::vector<float>> pieces;  // what the room reserved from the stated length did not hold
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
        if (stop.stop_requested()) throw transcription::CancellationError();
        std::uint32_t frames = 0;
        try {
            frames = file.read(*input, stepFrames);
        } catch (const platform::audio::AudioFileChangedError&) {
            throw;  // what was read is part of a file that is no longer there
        } catch (const platform::audio::AudioFileError&) {
            // A damaged stream ends the samples here; one that gives none is no audio.
            if (file.framePosition() == 0) throw;
            frames = 0;
        }
        // The stream may run past the length its container states.
        platform::audio::requireLoadableFrames(file, file.framePosition(), maxSeconds);
        float* out = converted.data();
        std::size_t made = 0;
        if (frames > 0) {
            averageChannels(*input, mono.data());
            const float* in = mono.data();
            made = converter->process(&in, frames, &out, room);
        } else {
            platform::audio::requireDecodedFrames(file, file.framePosition());
            made = converter->flush(&out, room);
            finished = true;
        }
        platform::audio::requireFiniteMix(file, {converted.data(), made});
        try {
            keep(samples, pieces, converted.data(), made);
        } catch (const std::bad_alloc&) {
            throw TranscriptionError("Can't allocate audio buffers.");
        }
    }
    try {
        return joined(std::move(samples), std::move(pieces));
    } catch (const std::bad_alloc&) {
        throw TranscriptionError("Can't allocate audio buffers.");
    }
}

}  // namespace quorvane::postprocess
