// The clustering stage on one hour of synthetic prepared data: 1,800 windows of 589 frames,
// two local speakers each, 3,600 noisy embeddings of four speakers. Reports the time against
// the hour of audio (times faster than real time) and the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <random>

#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "platform/base/temporary_folder.hpp"

namespace {

using namespace kestrune::diarizer;

constexpr int windows = 1800;
constexpr int frames = 589;
constexpr double audioSeconds = 3600;

std::vector<double> unitVector(std::mt19937_64& random, int size) {
    std::normal_distribution<double> normal;
    std::vector<double> v(static_cast<std::size_t>(size));
    double norm = 0;
    for (auto& x : v) {
        x = normal(random);
        norm += x * x;
    }
    for (auto& x : v) x /= std::sqrt(norm);
    return v;
}

PreparedDiarization hourOfSpeech() {
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0.0, 0.03);
    std::vector<std::vector<double>> speakers;
    for (int s = 0; s < 4; ++s) speakers.push_back(unitVector(random, 256));
    std::vector<std::vector<double>> projection;
    for (int r = 0; r < 128; ++r) projection.push_back(unitVector(random, 256));

    PreparedDiarization prepared;
    auto& segmentation = prepared.segmentation;
    segmentation.numChunks = windows;
    segmentation.numFrames = frames;
    segmentation.frameDuration = 10.0 / frames;
    for (int w = 0; w < windows; ++w) {
        segmentation.chunkOffsets.push_back(2.0 * w);
        std::vector<std::vector<float>> weights(frames, std::vector<float>(3, 0.0f));
        const int first = (2 * w / 37) % 4;  // a speaker change every 37 s or so
        for (int slot = 0; slot < 2; ++slot) {
            const int speaker = (first + slot) % 4;
            TimedEmbedding e;
            e.chunkIndex = w;
            e.speakerIndex = slot;
            e.startFrame = slot * (frames / 2);
            e.endFrame = slot == 0 ? frames / 2 - 1 : frames - 1;
            for (auto f = e.startFrame; f <= e.endFrame; ++f) weights[static_cast<std::size_t>(f)][static_cast<std::size_t>(slot)] = 1.0f;
            e.frameWeights.assign(frames, 0.0f);
            e.startTime = 2.0 * w + static_cast<double>(e.startFrame) * segmentation.frameDuration;
            e.endTime = 2.0 * w + static_cast<double>(e.endFrame + 1) * segmentation.frameDuration;
            for (const double x : speakers[static_cast<std::size_t>(speaker)]) e.embedding256.push_back(static_cast<float>(x + noise(random)));
            double norm = 0;
            for (const auto& row : projection) {
                double value = 0;
                for (std::size_t d = 0; d < 256; ++d) value += row[d] * e.embedding256[d];
                e.rho128.push_back(value);
                norm += value * value;
            }
            for (auto& value : e.rho128) value *= 30.0 / std::sqrt(norm);
            prepared.timedEmbeddings.push_back(std::move(e));
        }
        segmentation.speakerWeights.push_back(std::move(weights));
        segmentation.logProbs.emplace_back();
    }
    return prepared;
}

void ClusterOneHour(benchmark::State& state) {
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::warning);
    platform::TemporaryFolder scratch("kestrune-diarizer-bench-");
    OfflineDiarizerManager diarizer;
    diarizer.initialize(testing::voiceDiarizerModels(scratch.path()));
    const auto prepared = hourOfSpeech();
    std::size_t speakers = 0;
    for (auto _ : state) {
        const auto result = diarizer.cluster(prepared);
        speakers = result.speakerDatabase->size();
        benchmark::DoNotOptimize(result.segments.data());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["embeddings"] = static_cast<double>(prepared.timedEmbeddings.size());
    state.counters["speakers"] = static_cast<double>(speakers);
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Seconds of audio clustered per second: how many times faster than real time.
    state.counters["xRealTime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ClusterOneHour)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
