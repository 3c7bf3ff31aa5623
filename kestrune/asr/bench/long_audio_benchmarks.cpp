// Long audio with the tone-script test models: ten minutes of words decoded in parallel chunks on
// one and on four workers, against real time (the speed-up of four workers is the ratio of the
// two), and the merge of two overlapping 187-frame chunk lists.
#include <benchmark/benchmark.h>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/chunk_processor.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_decoder_state.hpp"
#include "kestrune/asr/tests/tone_models.hpp"

namespace kestrune::asr {
namespace {

namespace tdt = test_support::ml::tdt;
constexpr double audioSeconds = 600.0;

// Ten minutes of the twenty one-piece words in turn, a word every 0.96 s.
const std::vector<float>& tenMinutes() {
    static const std::vector<float> samples = [] {
        std::vector<std::string> pieces;
        for (int i = 0; i < 620; ++i) pieces.push_back(tdt::tonePieces()[std::size_t(3 + i % 20)]);
        tdt::ScriptTiming timing;
        timing.gapSeconds = 0.64;
        auto script = tdt::speak(tdt::ToneModelSet::v2, pieces, timing).samples;
        script.resize(std::size_t(audioSeconds * 16000), 0.0f);
        return script;
    }();
    return samples;
}

void BM_TenMinutesOfToneScript(benchmark::State& state) {
    ASRConfig config;
    config.parallelChunkConcurrency = state.range(0);
    const auto manager = AsrManager::make(config, testing::loadToneModels(tdt::ToneModelSet::v2));
    const auto& samples = tenMinutes();
    for (auto _ : state) {
        auto decoderState = TdtDecoderState::make(2);
        benchmark::DoNotOptimize(manager->transcribe(samples, decoderState));
    }
    state.counters["x_real_time"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TenMinutesOfToneScript)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MergeTwoChunks(benchmark::State& state) {
    // Two 187-frame chunks 162 frames apart: a token every second frame, the 25 overlapping
    // frames decoded alike by both.
    TokenTuples left, right;
    for (std::int64_t t = 0; t < 187; t += 2) left.push_back({100 + t % 40, t, 0.9f, 1});
    for (std::int64_t t = 162; t < 349; t += 2) right.push_back({100 + t % 40, t, 0.9f, 1});
    Vocabulary vocabulary;
    for (std::int64_t id = 0; id < 1024; ++id) vocabulary[id] = (id % 3 ? "" : "\u2581") + std::string("p") + std::to_string(id);
    const auto safeIds = ChunkProcessor::spliceSafeTokenIds(vocabulary);
    const auto caseVariants = ChunkProcessor::caseVariantCanonicalIds(vocabulary);
    const ChunkProcessor processor(std::make_shared<ArrayAudioSampleSource>(std::vector<float>()));
    for (auto _ : state) benchmark::DoNotOptimize(processor.mergeChunks(left, right, safeIds, caseVariants));
}
BENCHMARK(BM_MergeTwoChunks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrune::asr
