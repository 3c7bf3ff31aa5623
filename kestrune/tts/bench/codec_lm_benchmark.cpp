// The codec-language-model synthesizers (Chatterbox, Chatterbox Nano at both capacities, NeuTts)
// through their whole host path on stand-in models of the real widths: the token models take
// and give the real shapes (prefill rows, 8194/6563/464 logits, key/value caches of 30 × 2 Mi,
// 12 × 1.1 Mi and 28 × 1 Mi values moved into the decode state once), answer 100 scripted
// speech tokens, and the flow and vocoder stand-ins are single passes over their full buckets,
// so the figures are the host's share: embeddings, cache seeding, sampling, the analyzer, and
// the Gaussian noise (8.64 million generator steps per Chatterbox vocoder call). Reports
// seconds of work per second of audio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_synthesizer.hpp"
#include "kestrune/tts/chatterbox/pipeline/chatterbox_synthesizer.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"
#include "kestrune/tts/neu_tts/neu_tts_synthesizer.hpp"
#include "kestrune/tts/neu_tts/tests/neu_tts_fixtures.hpp"
#include "test_support/ml/model_builder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace kestrune::tts;
constexpr int64_t speechTokens = 100;

template <class Speak>
void measure(benchmark::State& state, Speak&& speak) {
    double work = 0, audio = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const size_t samples = speak();
        work += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audio += double(samples) / 24000.0;
    }
    state.counters["seconds_per_audio_second"] = work / audio;
}

void BM_Chatterbox(benchmark::State& state) {
    const test_support::ml::TempDir folder;
    const fs::path repo = folder.path() / "chatterbox-multilingual";
    chatterbox_test::writeChatterboxRepository(repo, {.contextLen = 41, .stopAfter = speechTokens});
    const ChatterboxSynthesizer synthesizer{ChatterboxModels::load(folder.path())};
    uint64_t seed = 1;
    measure(state,
            [&] { return synthesizer.synthesize("Hi", "en", 0.5f, 0.8f, 2.0f, 0.05f, 1.0f, seed++).samples.size(); });
}

void BM_ChatterboxNano(benchmark::State& state) {
    const auto capacity = state.range(0) ? kestrune::ChatterboxNanoOutputCapacity::extended
                                         : kestrune::ChatterboxNanoOutputCapacity::standard;
    const test_support::ml::TempDir folder;
    chatterbox_test::writeNanoRepository(folder.path() / "chatterbox-nano",
                                         {.vocab = 6563, .contextLen = 37, .stopAfter = speechTokens, .rows = 1}, true);
    const ChatterboxNanoSynthesizer synthesizer{ChatterboxNanoModels::load(folder.path(), capacity)};
    uint64_t seed = 1;
    measure(state, [&] { return synthesizer.synthesize("Hi", 0.8f, 1000, 0.95f, 1.2f, seed++).samples.size(); });
}

void BM_NeuTts(benchmark::State& state) {
    const test_support::ml::TempDir folder;
    neu_tts_test::Models models;
    models.script.stopAfter = 2 * speechTokens;  // 50 codes a second: the same 4 s as the others
    neu_tts_test::writeRepository(folder.path() / "neutts-2e", models);
    const NeuTtsSynthesizer synthesizer{NeuTtsModels::load(folder.path())};
    uint64_t seed = 1;
    measure(state, [&] { return synthesizer.synthesize("Hi", "emily", "neutral", 1.0f, 50, seed++).samples.size(); });
}

// Quiet: the model sets log where they found their files.
const bool quiet = [] {
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::warning);
    return true;
}();

}  // namespace

BENCHMARK(BM_Chatterbox)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChatterboxNano)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NeuTts)->Unit(benchmark::kMillisecond)->Iterations(3);
