// PocketTTS on stand-in models of the real widths: a 1024-wide transformer of 6 layers whose
// key/value caches hold 512 positions (2 x 512 x 16 x 64 values a layer, passed in and out at
// every step), the 32-value latent of the fused flow decoder, and 1920-sample Mimi frames.
// The stand-ins move the caches and shapes but do no attention, so the figures are the host's
// share: cache traffic, conditioning, noise and the frame loop. Reports seconds of work per
// second of audio for one frame step and for a 10-second utterance.
#include <benchmark/benchmark.h>

#include <chrono>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"
#include "test_support/ml/model_builder.hpp"

namespace {

using namespace kestrune::tts;
using Synth = PocketTtsSynthesizer;
using kestrune::PocketTtsModelPlacement;
using kestrune::PocketTtsPrecision;

std::shared_ptr<PocketTtsModelStore> loadedStore(const test_support::ml::TempDir& folder) {
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::warning);
    tiny_pocket_tts::writePack(folder.path() / "Models" / "pocket-tts" / "v2.1" / "english");
    auto store = std::make_shared<PocketTtsModelStore>(PocketTtsLanguage::english, folder.path(), PocketTtsPrecision::fp16,
                                                       PocketTtsModelPlacement::gpu, PocketTtsComputeUnits{});
    store->loadIfNeeded();
    return store;
}

void BM_PocketTtsFrameStep(benchmark::State& state) {
    const test_support::ml::TempDir folder;
    const auto store = loadedStore(folder);
    const auto voice = store->voiceData("alba");
    const auto keys = store->flowLMStepLayerKeys();
    const auto mimiKeys = store->mimiDecoderKeys();
    auto cache = Synth::prefillKVCache(voice, {}, std::nullopt, *store->condStep(), store->condStepLayerKeys(), nullptr,
                                       std::nullopt, false);
    const auto bos = Synth::createBosEmbedding(store->constants()->bosEmbedding);
    auto mimi = Synth::loadMimiInitialState(store->repoDir(), mimiKeys);
    SeededRNG rng(1);
    auto sequence = Synth::createNaNSequence();
    double work = 0, audio = 0;
    for (auto _ : state) {
        auto step = Synth::cloneKVCacheState(cache);
        const auto start = std::chrono::steady_clock::now();
        const auto out = Synth::runFlowLMStep(sequence, bos, step, *store->flowlmStep(), keys);
        const auto latent = Synth::flowDecode(out.transformerOut, 0.7f, *store->flowDecoder(), rng);
        const auto samples = Synth::runMimiDecoder(latent, mimi, *store->mimiDecoder(), mimiKeys);
        work += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audio += double(samples.size()) / 24000.0;
    }
    state.counters["seconds_per_audio_second"] = work / audio;
}

void BM_PocketTtsUtterance(benchmark::State& state) {
    const test_support::ml::TempDir folder;
    const auto store = loadedStore(folder);
    // Eight words: a budget of 125 frames, and the stand-in never ends speech early.
    const std::string text = "Eight short words make one ten second utterance.";
    double work = 0, audio = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = Synth::withModelStore(store, [&] {
            return Synth::synthesize(text, "alba", 0.7f, seed++, false, 512, PocketTtsLanguage::english);
        });
        work += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        audio += double(result.samples.size()) / 24000.0;
    }
    state.counters["seconds_per_audio_second"] = work / audio;
}

}  // namespace

BENCHMARK(BM_PocketTtsFrameStep)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PocketTtsUtterance)->Unit(benchmark::kMillisecond)->Iterations(2);
