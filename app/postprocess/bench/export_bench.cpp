// Export of one hour of two-track audio as the capture leaves it: the system track at
// 48 kHz mono, the microphone at 44.1 kHz mono (so it is resampled), both 16-bit CAF in
// 10-minute segments. Reports the real-time factor (audio seconds per second of work).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/postprocess/audio_exporter.hpp"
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

}  // namespace
}  // namespace quorvane::postprocess
