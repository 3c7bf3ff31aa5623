// One window of the offline encoder-decoder recognizers on their tiny test model sets, decoded to
// the full length: Canary's cache-less greedy decoder over L = 128 positions (118 decoder and
// projection runs after the 10-token prompt), and Cohere's decoder with its 16 fp16 key-value
// caches passed in and back (108 runs). Counters give the speed against real time and the time
// per decoder run, so the recognizers' own work per step can be read against the model calls.
#include <benchmark/benchmark.h>

#include "kestrune/asr/canary/canary_manager.hpp"
#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"

namespace kestrune::asr {
namespace {

void reportDecoderRuns(benchmark::State& state, const platform::ml::Model& decoder, std::int64_t before,
                       double audioSeconds) {
    const auto runs = double(decoder.predictionCount() - before);
    state.counters["decoder_runs_per_window"] = runs / double(state.iterations());
    state.counters["time_per_decoder_run"] = benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_real_time"] = benchmark::Counter(audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CanaryWindow(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeCanaryModels(folder.path(), 128, std::nullopt);
    const auto models = CanaryModels::load(folder.path(), CanaryPrecision::int8);
    CanaryManager manager(models);
    const std::vector<float> audio(240000, 0.1f);
    const auto before = models.decoder->predictionCount();
    for (auto _ : state) benchmark::DoNotOptimize(manager.transcribe(audio));
    reportDecoderRuns(state, *models.decoder, before, 15.0);
}
BENCHMARK(BM_CanaryWindow)->Unit(benchmark::kMillisecond);

void BM_CohereWindow(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeCohereModels(folder.path(), std::nullopt);
    const auto models = CoherePipeline::loadModels(folder.path(), folder.path(), folder.path(),
                                                   CoherePipeline::DecoderVariant::v2, platform::ml::ComputeUnits::all);
    const CoherePipeline pipeline(std::make_shared<CohereMelSpectrogram>(
        CohereMelSpectrogram::Config{16000, 400, 160, 128, 0, 8000, 0.97f, 2, 5.9604645e-08f, 1e-5f}));
    const std::vector<float> audio(560000, 0.1f);
    const auto before = models.decoder->predictionCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pipeline.transcribe(audio, models, CohereAsrConfig::Language::english, 98, 1.1f, 3));
    reportDecoderRuns(state, *models.decoder, before, 35.0);
}
BENCHMARK(BM_CohereWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::asr
