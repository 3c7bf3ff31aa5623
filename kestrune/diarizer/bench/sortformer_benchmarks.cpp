// The streaming state update at its most expensive: every call spills 31 frames into a full
// speaker cache (219 frames, 4 speakers, 512 values per frame) and compresses it back to 188.
// One call covers a 0.48 s chunk, so the counter gives the speed against real time.
#include <benchmark/benchmark.h>

#include <random>

#include "kestrune/diarizer/sortformer/sortformer_state_updater.hpp"

namespace kestrune {
namespace {

void BM_StreamingUpdateWithCompression(benchmark::State& state) {
    const auto config = SortformerConfig::defaultConfig();
    const int S = config.numSpeakers, D = config.preEncoderDims;
    const SortformerStateUpdater updater(config);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f), probability(0.0f, 1.0f);
    auto filled = [&](int count, auto& distribution) {
        std::vector<float> v(static_cast<std::size_t>(count));
        for (auto& x : v) x = distribution(random);
        return v;
    };
    SortformerStreamingState full(config);
    full.spkcache = filled(188 * D, value);
    full.spkcacheLength = 188;
    full.spkcachePreds = filled(188 * S, probability);
    full.fifo = filled(40 * D, value);
    full.fifoLength = 40;
    full.fifoPreds = filled(40 * S, probability);
    const auto chunk = filled(14 * D, value);
    const auto preds = filled((188 + 40 + 14) * S, probability);
    for (auto _ : state) {
        auto copy = full;
        benchmark::DoNotOptimize(updater.streamingUpdate(copy, chunk, preds, 1, 7));
        if (copy.spkcacheLength != 188) state.SkipWithError("the cache was not compressed");
    }
    state.counters["xRealTime"] = benchmark::Counter(0.48 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamingUpdateWithCompression)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune
