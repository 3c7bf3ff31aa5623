// The streaming state update at its most expensive: every call spills 31 frames into a full
// speaker cache (219 frames, 4 speakers, 512 values per frame) and compresses it back to 188.
// One call covers a 0.48 s chunk, so the counter gives the speed against real time. And one
// hour of four alternating voices through the whole-recording path with the voice-band test
// model: features, 7,500 model runs, state updates and the timeline rebuild; and the same hour
// through the offline model's overlapping windows.
#include <benchmark/benchmark.h>

#include <random>

#include "kestrune/diarizer/sortformer/offline/offline_sortformer_diarizer.hpp"
#include "kestrune/diarizer/sortformer/sortformer_diarizer.hpp"
#include "kestrune/diarizer/sortformer/sortformer_state_updater.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "platform/base/temporary_folder.hpp"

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

constexpr double hour = 3600;

// Four voices taking turns of 14 s with a second of silence between.
std::vector<float> hourOfVoices() {
    std::vector<diarizer::testing::SortformerTurn> turns;
    for (int i = 0; i < static_cast<int>(hour / 15); ++i) turns.push_back({i % 4, i * 15.0, i * 15.0 + 14.0});
    return diarizer::testing::sortformerVoiceScript(hour, turns);
}

void BM_ProcessCompleteOneHour(benchmark::State& state) {
    constexpr double seconds = hour;
    const platform::TemporaryFolder folder;
    const auto config = SortformerConfig::defaultConfig();
    SortformerDiarizer diarizer(config);
    diarizer.initialize(SortformerModels(
        config, platform::ml::Model::load(diarizer::testing::writeSortformerVoiceModel(folder.path())), 0));
    const auto audio = hourOfVoices();
    for (auto _ : state) {
        const auto timeline = diarizer.processComplete(audio, std::nullopt, false, true, {});
        if (timeline->numFinalizedFrames() < 44000) state.SkipWithError("the hour was not diarized");
    }
    state.counters["xRealTime"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessCompleteOneHour)->Unit(benchmark::kSecond)->Iterations(1);

void BM_OfflineOneHour(benchmark::State& state) {
    const platform::TemporaryFolder folder;
    OfflineSortformerDiarizer diarizer;
    diarizer.initialize(diarizer::testing::writeOfflineSortformerVoiceModel(folder.path()), platform::ml::ComputeUnits::cpuOnly);
    const auto audio = hourOfVoices();
    for (auto _ : state) {
        const auto timeline = diarizer.processComplete(audio);
        if (timeline->speakers().size() != 4) state.SkipWithError("the hour was not diarized");
    }
    state.counters["xRealTime"] =
        benchmark::Counter(hour * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineOneHour)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kestrune
