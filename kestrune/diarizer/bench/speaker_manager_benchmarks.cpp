// The online speaker database at scale: one assignment against 1,000 known speakers and the
// merge proposals over 300. Each figure comes with the time of the plain dot products over the
// same embeddings measured in the same run (the floor of the work), as the counter "xFloor".
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "kestrune/diarizer/clustering/speaker_manager.hpp"
#include "kestrune/shared/app_logger.hpp"

namespace kestrune::diarizer {
namespace {

std::vector<float> randomEmbedding(std::mt19937& random) {
    std::normal_distribution<float> normal;
    std::vector<float> values(SpeakerManager::embeddingSize);
    for (auto& value : values) value = normal(random);
    return values;
}

SpeakerManager database(std::int64_t speakers) {
    AppLogger::setMinimumLevel(AppLogger::Level::fault);
    SpeakerManager manager(0.1f, 0.05f, 1.0f, 2.0f);  // random voices never match
    std::mt19937 random(7);
    for (std::int64_t i = 0; i < speakers; ++i) manager.assignSpeaker(randomEmbedding(random), 2.0f);
    return manager;
}

// Seconds for `pairs` dot products of 256 values over the database's embeddings.
double floorSeconds(const SpeakerManager& manager, std::int64_t pairs) {
    const auto speakers = manager.getSpeakerList();
    const auto start = std::chrono::steady_clock::now();
    float sum = 0;
    for (int repeat = 0; repeat < 20; ++repeat) {
        for (std::int64_t p = 0; p < pairs; ++p) {
            const auto& a = speakers[static_cast<std::size_t>(p) % speakers.size()].currentEmbedding;
            const auto& b = speakers[static_cast<std::size_t>(p * 7 + 1) % speakers.size()].currentEmbedding;
            for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
        }
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 20;
}

void BM_AssignAgainstThousandSpeakers(benchmark::State& state) {
    const auto manager = database(1000);
    std::mt19937 random(3);
    const auto probe = randomEmbedding(random);
    double seconds = 0;
    for (auto _ : state) {
        auto copy = manager;  // the database would otherwise grow
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(copy.assignSpeaker(probe, 2.0f));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["xFloor"] = seconds / static_cast<double>(state.iterations()) / floorSeconds(manager, 1000);
}
BENCHMARK(BM_AssignAgainstThousandSpeakers)->Unit(benchmark::kMicrosecond);

void BM_MergeablePairsOverThreeHundred(benchmark::State& state) {
    const auto manager = database(300);
    for (auto _ : state) benchmark::DoNotOptimize(manager.findMergeablePairs(0.1f, false));
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(manager.findMergeablePairs(0.1f, false));
    const double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["xFloor"] = once / floorSeconds(manager, 300 * 299 / 2);
}
BENCHMARK(BM_MergeablePairsOverThreeHundred)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::diarizer
