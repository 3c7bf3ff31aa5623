// Loading one hour of 48 kHz stereo audio as 16 kHz mono samples (decode, mix, resample).
// Reports the real-time factor: seconds spent per second of audio.
#include "osmilune/core/audio/audio_processor.hpp"
#include "platform/audio/wav_file.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <unistd.h>

namespace {

constexpr double kSeconds = 3600;

const std::string& hourLongFile() {
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() /
                            ("osmilune_bench_hour_" + std::to_string(getpid()) + ".wav"))
                               .string();
        const std::uint32_t frames = static_cast<std::uint32_t>(48000 * kSeconds);
        platform::audio::PcmBuffer buffer({48000, 2}, frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            float t = static_cast<float>(i) / 48000.0f;
            buffer.channel(0)[i] = 0.3f * std::sin(2 * std::numbers::pi_v<float> * 440.0f * t);
            buffer.channel(1)[i] = 0.2f * std::sin(2 * std::numbers::pi_v<float> * 1234.0f * t);
        }
        buffer.setFrameLength(frames);
        platform::audio::writeWavFile(file, buffer, platform::audio::WavSampleType::int16);
        std::atexit([] { std::filesystem::remove(hourLongFile()); });
        return file;
    }();
    return path;
}

void LoadOneHourAt48kStereo(benchmark::State& state) {
    const std::string& path = hourLongFile();
    for (auto _ : state) {
        auto samples = osmilune::AudioProcessor::loadAudioAsFloatArray(path, osmilune::ChannelMode::sumChannels());
        benchmark::DoNotOptimize(samples.data());
        if (samples.size() != static_cast<std::size_t>(16000 * kSeconds)) state.SkipWithError("wrong length");
    }
    // Audio seconds per wall second, inverted: wall seconds spent per second of audio.
    state.counters["realTimeFactor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LoadOneHourAt48kStereo)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
