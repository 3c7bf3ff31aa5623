// One window of the offline encoder-decoder recognizers on their tiny test model sets, decoded to
// the full length: Canary's cache-less greedy decoder over L = 128 positions (118 decoder and
// projection runs after the 10-token prompt), and Cohere's decoder with its 16 fp16 key-value
// caches passed in and back (108 runs). Counters give the speed against real time and the time
// per decoder run, so the recognizers' own work per step can be read against the model calls.
// The one-pass recognizers run at their window limits: Paraformer with timestamps over 512
// feature frames (30.7 s, 256 tokens fired, 128 decoded) and SenseVoice over 1,800 (108 s).
#include <benchmark/benchmark.h>

#include "kestrune/asr/canary/canary_manager.hpp"
#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"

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

// Loud and quiet frames in turn, so tokens fire and the envelope has runs to snap to.
std::vector<float> alternatingFrames(std::size_t frames) {
    std::vector<float> energies;
    for (std::size_t i = 0; i < frames; ++i) energies.push_back(i % 4 < 2 ? 0.55f : 0.35f);
    return testing::paraformerAudio(energies);
}

void BM_ParaformerTimestamps(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeParaformerModels(folder.path());
    ParaformerManager manager(ParaformerModels::load(folder.path(), ParaformerPrecision::int8));
    const auto audio = alternatingFrames(512);
    for (auto _ : state) benchmark::DoNotOptimize(manager.transcribeWithTimestamps(audio));
    state.counters["x_real_time"] = benchmark::Counter(double(audio.size()) / 16000.0 * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParaformerTimestamps)->Unit(benchmark::kMillisecond);

void BM_SenseVoiceDetailed(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeSenseVoiceModels(folder.path());
    SenseVoiceManager manager(SenseVoiceModels::load(folder.path(), SenseVoiceEncoderPrecision::int8));
    const auto audio = alternatingFrames(1800);
    for (auto _ : state) benchmark::DoNotOptimize(manager.transcribeDetailed(audio));
    state.counters["x_real_time"] = benchmark::Counter(double(audio.size()) / 16000.0 * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SenseVoiceDetailed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::asr
