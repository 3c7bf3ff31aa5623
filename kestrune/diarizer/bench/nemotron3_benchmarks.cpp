// The two Nemotron-3 steps outside the model at their most expensive: one split-graph pass with
// the voice-band test model (the chunk projection as one matrix product, the packed input, the
// prediction and the read-back) and one state update that pops 40 frames into a full speaker
// cache and compresses 264 + 40 frames of 8 speakers back to 264. One step covers a 0.72 s
// chunk, so the counters give the speed against real time.
#include <benchmark/benchmark.h>

#include <random>

#include "kestrune/diarizer/nemotron3/nemotron3_models.hpp"
#include "kestrune/diarizer/nemotron3/nemotron3_state_updater.hpp"
#include "kestrune/diarizer/tests/voice_nemotron3_model.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

constexpr double chunkSeconds = 0.72;

std::vector<float> filled(std::size_t count, float low, float high, std::mt19937& random) {
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> values(count);
    for (auto& v : values) v = value(random);
    return values;
}

void BM_SplitGraphPass(benchmark::State& state) {
    auto config = Nemotron3Config::fast;
    config.splitGraph = true;
    config.modelFileName = "Nemotron3Diarizer_fast_split.mlmodelc";
    const platform::TemporaryFolder folder;
    diarizer::testing::writeNemotron3VoiceModel(folder.path(), config);
    const auto models = Nemotron3Models::load(config, folder.path(), platform::ml::ComputeUnits::cpuOnly);
    std::mt19937 random(5);
    Nemotron3StreamingState streaming(config);
    streaming.spkcache = filled(streaming.spkcache.size(), -1, 1, random);
    streaming.spkcacheLength = config.spkcacheLen;
    streaming.fifo = filled(streaming.fifo.size(), -1, 1, random);
    streaming.fifoLength = config.fifoLen;
    const auto chunk = filled(static_cast<std::size_t>(config.chunkMelFrames()) * 128, -16, 5, random);
    for (auto _ : state) benchmark::DoNotOptimize(models.runSplit(chunk, config.chunkMelFrames(), streaming));
    state.counters["xRealTime"] =
        benchmark::Counter(chunkSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitGraphPass)->Unit(benchmark::kMicrosecond);

void BM_StateUpdateWithCompression(benchmark::State& state) {
    const auto config = Nemotron3Config::fast;
    const Nemotron3StateUpdater updater(config, diarizer::testing::nemotron3VoiceSilence());
    std::mt19937 random(7);
    Nemotron3StreamingState full(config);
    full.spkcache = filled(full.spkcache.size(), -1, 1, random);
    full.spkcacheLength = config.spkcacheLen;
    full.spkcachePreds = filled(full.spkcachePreds.size(), 0, 1, random);
    full.spkcacheCompressed = true;
    full.fifo = filled(full.fifo.size(), -1, 1, random);
    full.fifoLength = config.fifoLen;
    const auto rows = static_cast<std::size_t>(config.packedFrames());
    const auto preds = filled(rows * 8, 0, 1, random);
    const auto highRes = filled(rows * 8 * 8, 0, 1, random);
    const auto embeddings = filled(static_cast<std::size_t>(config.chunkEncFrames()) * 512, -1, 1, random);
    for (auto _ : state) {
        auto copy = full;
        benchmark::DoNotOptimize(updater.update(copy, embeddings, config.chunkEncFrames(), preds, highRes, 0, 4));
        if (copy.fifoLength != 9) state.SkipWithError("the FIFO did not spill");
    }
    state.counters["xRealTime"] =
        benchmark::Counter(chunkSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StateUpdateWithCompression)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune
