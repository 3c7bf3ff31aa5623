// Supertonic3: one 70-character English chunk through the synthesizer with 8 denoising steps on
// the 128-frame bucket, on the tiny test repository (its models are a few element-wise ops, so
// this measures what the pipeline adds around the models: text encoding, noise, the padded and
// cropped latent copies, the per-step input arrays and the output reads). Reports seconds of work
// per second of audio.
#include <benchmark/benchmark.h>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/bench/real_time_factor.hpp"
#include "kestrune/tts/supertonic3/pipeline/supertonic3_synthesizer.hpp"
#include "kestrune/tts/supertonic3/tests/tiny_supertonic3_models.hpp"
#include "platform/base/temporary_folder.hpp"

namespace {

using namespace kestrune::tts;

struct Supertonic3Bench {
    platform::TemporaryFolder temp{"kestrune-supertonic3-bench-"};
    std::unique_ptr<Supertonic3Synthesizer> synthesizer;
    Supertonic3VoiceStyle style;

    Supertonic3Bench() {
        kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::error);
        writeTinySupertonic3Repository(temp.path() / "supertonic-3");
        auto store = std::make_shared<Supertonic3ModelStore>(temp.path(), platform::ml::ComputeUnits::cpuOnly,
                                                             Supertonic3VectorEstimator::defaultEstimator());
        store->loadIfNeeded();
        synthesizer = std::make_unique<Supertonic3Synthesizer>(store, Supertonic3UnicodeProcessor(tinySupertonic3Indexer()));
        style.ttlDims = {1, 50, 256};
        style.ttlValues.assign(50 * 256, 0.1f);
        style.dpDims = {1, 8, 16};
        style.dpValues.assign(8 * 16, 0.2f);
    }
};

void BM_Supertonic3Chunk(benchmark::State& state) {
    static Supertonic3Bench bench;
    const std::string text = "The quick brown fox jumps over the lazy dog while the tiny band plays.";  // 70 characters
    Supertonic3Synthesizer::Result result;
    for (auto _ : state) {
        result = bench.synthesizer->infer(text, "en", bench.style, 8, 1.05f);
        benchmark::DoNotOptimize(result.samples.data());
    }
    const double audioSeconds = double(result.samples.size()) / 44100.0;
    kestrune::tts::bench::reportAudioSeconds(state, audioSeconds);
}
BENCHMARK(BM_Supertonic3Chunk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
