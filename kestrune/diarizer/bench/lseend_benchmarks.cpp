// One LS-EEND chunk step with the voice-band test model: mel chunk and mask into the reused
// input, one prediction whose state outputs land in the state arrays in place, and the strided
// read of the kept probabilities. One step covers a 1 s chunk, so the counter gives the speed
// against real time.
#include <benchmark/benchmark.h>

#include "kestrune/diarizer/ls-eend/lseend_feature_provider.hpp"
#include "kestrune/diarizer/ls-eend/lseend_model.hpp"
#include "kestrune/diarizer/tests/voice_lseend_model.hpp"
#include "kestrune/diarizer/tests/voice_sortformer_model.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune {
namespace {

void BM_LSEENDChunkStep(benchmark::State& state) {
    const platform::TemporaryFolder folder;
    LSEENDModel model(diarizer::testing::writeLSEENDVoiceModel(folder.path()), platform::ml::ComputeUnits::cpuOnly);
    LSEENDFeatureProvider provider(model.metadata);
    // Enough audio for every iteration's chunk, made into mel frames up front.
    const double seconds = 200;
    provider.enqueueAudio(diarizer::testing::sortformerVoiceScript(seconds, {{0, 1, 100}, {2, 100, 199}}), std::nullopt,
                          true);
    const auto initialState = provider.input().state().encRetKv.value(0);
    for (auto _ : state) {
        auto* input = provider.emitNextChunk();
        if (!input) {
            state.SkipWithError("out of audio");
            break;
        }
        benchmark::DoNotOptimize(model.predict(*input));
    }
    if (provider.input().state().encRetKv.value(0) != initialState + static_cast<double>(state.iterations()))
        state.SkipWithError("the state did not advance in place");
    const double chunkSeconds = static_cast<double>(model.metadata.chunkSize) * model.metadata.frameDurationSeconds;
    state.counters["xRealTime"] =
        benchmark::Counter(chunkSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LSEENDChunkStep)->Unit(benchmark::kMicrosecond)->Iterations(150);

}  // namespace
}  // namespace kestrune
