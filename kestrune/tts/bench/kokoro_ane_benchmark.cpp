// Kokoro: one full 510-phoneme chunk through the seven-stage pipeline and its model store, on
// stand-in stages sized for the 2,000-frame cap (alignment expands 512 tokens to 2,000 frames,
// the tail gives 600 samples a frame: 50 s of audio). It measures what the pipeline itself
// adds around the models: the fresh input arrays, the fp16/fp32 copies of every output, the
// duration checks and the lookups. Reports seconds of work per second of audio.
#include <benchmark/benchmark.h>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/bench/real_time_factor.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_model_store.hpp"
#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_synthesizer.hpp"
#include "kestrune/tts/tests/tiny_kokoro_models.hpp"
#include "platform/base/temporary_folder.hpp"

namespace {

using namespace kestrune::tts;

struct KokoroBench {
    platform::TemporaryFolder temp{"kestrune-kokoro-bench-"};
    std::unique_ptr<KokoroAneModelStore> store;
    std::vector<std::int32_t> ids;

    KokoroBench() {
        kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::error);
        // Ids 0 and 2 last 3 frames, id 1 lasts 4: 0, 464 x id 1, 46 x id 2, 0 make 2,000 frames.
        testing::TinyKokoroStages stages;
        stages.durationById = {3, 4, 3};
        const auto models = temp.path() / "models";
        testing::writeKokoroRepository(models / "kokoro-82m-coreml" / "ANE", stages);
        store = std::make_unique<KokoroAneModelStore>(models, KokoroAneComputeUnits::cpuOnly(),
                                                      KokoroAneVariant::english);
        store->loadIfNeeded();
        ids.push_back(0);
        ids.insert(ids.end(), 464, 1);
        ids.insert(ids.end(), 46, 2);
        ids.push_back(0);
    }
};

void BM_KokoroPipelineFullChunk(benchmark::State& state) {
    static KokoroBench bench;
    const auto pack = bench.store->voicePack("af_heart");
    const auto [styleS, styleTimbre] = pack->slice(510);
    KokoroAneSynthesisResult result;
    for (auto _ : state) {
        result = KokoroAneSynthesizer::synthesize(bench.ids, styleS, styleTimbre, 1.0f, *bench.store);
        benchmark::DoNotOptimize(result.samples.data());
    }
    if (result.acousticFrames != 2000) state.SkipWithError("the chunk did not fill the 2,000-frame cap");
    const double audioSeconds = result.durationSeconds();
    state.counters["frames"] = double(result.acousticFrames);
    kestrune::tts::bench::reportAudioSeconds(state, audioSeconds);
}
BENCHMARK(BM_KokoroPipelineFullChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
