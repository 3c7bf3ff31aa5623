// Export of one hour of two-track audio as the capture leaves it: the system track at
// 48 kHz mono, the microphone at 44.1 kHz mono (so it is resampled), both 16-bit CAF in
// 10-minute segments. Reports the real-time factor (audio seconds per second of work).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/postprocess/audio_exporter.hpp"
#include "app/postprocess/export_plan.hpp"
#include "app/postprocess/limiter.hpp"
#include "app/postprocess/track_renderer.hpp"
#include "platform/audio/aac_encoder.hpp"
#include "platform/audio/audio_file.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "app/storage/segment_file_name.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::postprocess {
namespace {

constexpr int segmentSeconds = 600;
constexpr int segmentCount = 6;

std::vector<std::string> writeTrack(const std::filesystem::path& folder, const char* base, int rate, double frequency) {
    std::vector<std::string> names;
    const auto samples = fixtures::sine(frequency, rate, static_cast<std::int64_t>(rate) * segmentSeconds, 0.3);
    for (int i = 0; i < segmentCount; ++i) {
        names.push_back(storage::segmentFileName(base, i));
        fixtures::writeCaf(folder / names.back(), samples, rate, 1, fixtures::CafSamples::int16);
    }
    return names;
}

void BM_ExportOneHourTwoTracks(benchmark::State& state) {
    platform::TemporaryFolder folder("quorvane-export-bench-");
    auto meta = fixtures::meta(writeTrack(folder.path(), "system", 48000, 440),
                               writeTrack(folder.path(), "mic", 44100, 300), 0.5);
    double audioSeconds = 0;
    for (auto _ : state) audioSeconds += AudioExporter::export_(meta, folder.path()).durationSec;
    state.counters["realtime_factor"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportOneHourTwoTracks)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The reference: the same reading, limiting and three encodes, one after the
// other on one thread.
double exportOneAfterTheOther(const storage::RecordingMeta& meta, const std::filesystem::path& folder) {
    const auto plan = ExportPlan::make(meta, [&](const std::string& file) -> std::optional<double> {
        platform::audio::AudioFile audio((folder / file).string());
        return static_cast<double>(audio.length()) / audio.format().sampleRate;
    });
    const platform::audio::AudioFormat format{ExportPlan::sampleRate, 1};
    TrackRenderer system(plan.system, folder, format);
    TrackRenderer mic(plan.mic, folder, format);
    std::array<Limiter, 3> limiters;
    std::vector<platform::audio::PcmBuffer> buffers(3, platform::audio::PcmBuffer(format, AudioExporter::blockFrames));
    std::vector<std::unique_ptr<platform::audio::AacEncoder>> files;
    for (const char* name : {"ref-system.m4a", "ref-mic.m4a", "ref-mix.m4a"})
        files.push_back(std::make_unique<platform::audio::AacEncoder>((folder / name).string(), format,
                                                                      AudioExporter::bitRate));
    for (std::int64_t p = 0; p < plan.totalFrames;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(plan.totalFrames - p, AudioExporter::blockFrames));
        system.render(buffers[0].channel(0), n);
        mic.render(buffers[1].channel(0), n);
        for (std::uint32_t i = 0; i < n; ++i) buffers[2].channel(0)[i] = buffers[0].channel(0)[i] + buffers[1].channel(0)[i];
        for (std::size_t k = 0; k < 3; ++k) {
            limiters[k].process(buffers[k].channel(0), n);
            buffers[k].setFrameLength(n);
            files[k]->write(buffers[k]);
        }
        p += n;
    }
    for (auto& file : files) file->close();
    return static_cast<double>(plan.totalFrames) / ExportPlan::sampleRate;
}

void BM_ExportOneHourTwoTracksOneEncodeAfterAnother(benchmark::State& state) {
    platform::TemporaryFolder folder("quorvane-export-bench-");
    auto meta = fixtures::meta(writeTrack(folder.path(), "system", 48000, 440),
                               writeTrack(folder.path(), "mic", 44100, 300), 0.5);
    double audioSeconds = 0;
    for (auto _ : state) audioSeconds += exportOneAfterTheOther(meta, folder.path());
    state.counters["realtime_factor"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportOneHourTwoTracksOneEncodeAfterAnother)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace quorvane::postprocess
