// LuxTts: one pass at the largest shapes, a 5-second prompt (469 frames) and 78 text tokens
// after 66 prompt tokens, so the decoder runs its four steps over all 1024 frames and the
// 555-frame vocoder speaks the 555 generated frames. The tiny test repository's models are a
// token table, a few element-wise ops and one transposed convolution, so this measures what the
// pass adds around real models: the prompt's mel features, the conditions, the noise, the
// per-step input copies and output reads, the vocoder input and the output level. Reports
// seconds of work per second of audio.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/bench/real_time_factor.hpp"
#include "kestrune/tts/lux_tts/pipeline/lux_tts_synthesizer.hpp"
#include "kestrune/tts/lux_tts/tests/tiny_lux_tts_models.hpp"
#include "platform/base/temporary_folder.hpp"

namespace {

using namespace kestrune::tts;

struct LuxTtsBench {
    platform::TemporaryFolder temp{"kestrune-lux-tts-bench-"};
    std::unique_ptr<LuxTtsSynthesizer> synthesizer;
    std::vector<float> prompt = std::vector<float>(LuxTtsConstants::maxPromptSamples);

    LuxTtsBench() {
        kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::error);
        TinyLuxTts::writeRepository(temp.path() / "luxtts");
        auto store = std::make_shared<LuxTtsModelStore>(temp.path(), "gpu", platform::ml::ComputeUnits::cpuOnly);
        store->loadIfNeeded();
        synthesizer = std::make_unique<LuxTtsSynthesizer>(store);
        for (std::size_t i = 0; i < prompt.size(); ++i)
            prompt[i] = static_cast<float>(0.2 * std::sin(2 * M_PI * 220.0 * double(i) / LuxTtsConstants::melSampleRate));
    }
};

void BM_LuxTtsSpan(benchmark::State& state) {
    static LuxTtsBench bench;
    const std::vector<std::int64_t> promptIds(66, TinyLuxTts::speech), textIds(78, TinyLuxTts::speech);
    LuxTtsSynthesisResult result;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        result = bench.synthesizer->synthesize(promptIds, textIds, bench.prompt, 1.0f, seed++);
        benchmark::DoNotOptimize(result.samples.data());
    }
    if (result.featuresLength != LuxTtsConstants::maxFrames || result.generatedFrames != 555)
        state.SkipWithError("the pass did not fill 1024 frames with 555 generated ones");
    const double audioSeconds = double(result.samples.size()) / LuxTtsConstants::outputSampleRate;
    kestrune::tts::bench::reportAudioSeconds(state, audioSeconds);
}
BENCHMARK(BM_LuxTtsSpan)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
