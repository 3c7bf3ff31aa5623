// One decoding step of each streaming transducer recognizer on its band-recipe test models, as
// time per step against the audio it covers (x real time): a 1,120 ms Parakeet Unified window
// (normalized mel of the 6.72 s context window, encoder, 7 frames decoded) and a 15 s offline
// window; a 160 ms end-of-utterance chunk with its 17 x 70 x 512 and 17 x 512 x 8 caches; a
// 1,120 ms Nemotron chunk with its 24 x 70 x 1024 and 24 x 1024 x 8 caches; and one 15 s
// sliding window through the transducer recognizer's window entry on the tone test models.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/eou/streaming_eou_asr_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/streaming_nemotron_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/streaming_unified_asr_manager.hpp"
#include "kestrune/asr/parakeet/unified/unified_asr_manager.hpp"
#include "platform/base/file_io.hpp"
#include "kestrune/asr/tests/tone_models.hpp"
#include "test_support/ml/band_models.hpp"

namespace kestrune::asr {
namespace {

namespace band = test_support::ml::band;

// Speech-like audio: the words one after another, repeated to the length asked for.
std::vector<float> words(const band::BandRecipe& recipe, std::size_t samples) {
    std::vector<float> audio;
    while (audio.size() < samples) {
        const auto part = band::speak(recipe, {{0, 2}, {1, 3}, {0, 1}, {2, 3}, {0, 2}, {3, 3}, {0, 1}, {4, 3}});
        audio.insert(audio.end(), part.begin(), part.end());
    }
    audio.resize(samples);
    return audio;
}

void reportRealTime(benchmark::State& state, double audioSecondsPerIteration) {
    state.counters["x_real_time"] =
        benchmark::Counter(audioSecondsPerIteration * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each iteration appends the next `chunk` samples from `at` on, wrapping to the start at the end, and
// decodes what is due.
template <typename Manager>
void streamChunks(benchmark::State& state, Manager& manager, const std::vector<float>& audio, std::size_t chunk,
                  std::size_t at) {
    for (auto _ : state) {
        if (at + chunk > audio.size()) at = 0;
        manager.appendSamples(std::vector<float>(audio.begin() + std::ptrdiff_t(at), audio.begin() + std::ptrdiff_t(at + chunk)));
        manager.processBufferedAudio();
        at += chunk;
    }
}

void BM_UnifiedStreamingWindow1120ms(benchmark::State& state) {
    test_support::ml::TempDir folder;
    const auto recipe = band::BandRecipe::unified();
    band::writeUnifiedModels(folder.path(), recipe, "70_7_7");
    StreamingUnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(7, 7), UnifiedEncoderPrecision::int8);
    manager.loadModelsFrom(folder.path());
    // Past the first full window, each 8,960 samples make one window due.
    const auto audio = words(recipe, 107520 + 64 * 8960);
    manager.appendSamples(std::vector<float>(audio.begin(), audio.begin() + 107520));
    manager.processBufferedAudio();
    std::size_t at = 107520;
    for (auto _ : state) {
        if (at + 8960 > audio.size()) {
            state.PauseTiming();
            manager.reset();
            manager.appendSamples(std::vector<float>(audio.begin(), audio.begin() + 107520));
            manager.processBufferedAudio();
            at = 107520;
            state.ResumeTiming();
        }
        manager.appendSamples(std::vector<float>(audio.begin() + std::ptrdiff_t(at), audio.begin() + std::ptrdiff_t(at + 8960)));
        manager.processBufferedAudio();
        at += 8960;
    }
    reportRealTime(state, 0.56);
}
BENCHMARK(BM_UnifiedStreamingWindow1120ms)->Unit(benchmark::kMillisecond);

void BM_UnifiedOfflineWindow15s(benchmark::State& state) {
    test_support::ml::TempDir folder;
    const auto recipe = band::BandRecipe::unified();
    band::writeUnifiedModels(folder.path(), recipe, "");
    UnifiedAsrManager manager(std::nullopt, UnifiedConfig::published(13, 13), UnifiedEncoderPrecision::int8);
    manager.loadModelsFrom(folder.path());
    const auto audio = words(recipe, 239360);
    for (auto _ : state) benchmark::DoNotOptimize(manager.transcribe(audio));
    reportRealTime(state, 239360.0 / 16000.0);
}
BENCHMARK(BM_UnifiedOfflineWindow15s)->Unit(benchmark::kMillisecond);

void BM_EouChunk160ms(benchmark::State& state) {
    test_support::ml::TempDir folder;
    const auto recipe = band::eouRecipe();
    band::writeEouModels(folder.path(), recipe, 16, 4);
    StreamingEouAsrManager manager(std::nullopt, StreamingChunkSize::ms160);
    manager.loadModelsFrom(folder.path());
    const auto audio = words(recipe, 1280 * 256);
    manager.appendSamples(std::vector<float>(audio.begin(), audio.begin() + 1280));
    streamChunks(state, manager, audio, 1280, 1280);
    reportRealTime(state, 0.08);
}
BENCHMARK(BM_EouChunk160ms)->Unit(benchmark::kMillisecond);

void BM_NemotronChunk1120ms(benchmark::State& state) {
    test_support::ml::TempDir folder;
    const auto recipe = band::nemotronRecipe();
    band::writeNemotronModels(folder.path(), recipe);
    platform::writeFileAtomically(folder.path() / "metadata.json",
                                  nlohmann::json{{"chunk_mel_frames", 112}, {"chunk_ms", 1120}, {"total_mel_frames", 121}}.dump());
    StreamingNemotronAsrManager manager(std::nullopt, NemotronChunkSize::ms1120);
    manager.loadModelsFrom(folder.path());
    const auto audio = words(recipe, 17920 * 32);
    streamChunks(state, manager, audio, 17920, 0);
    reportRealTime(state, 1.12);
}
BENCHMARK(BM_NemotronChunk1120ms)->Unit(benchmark::kMillisecond);

// One sliding window of the default geometry (15 s) after the tokens of the windows before it:
// fresh decoder state, emission from the seam on, seam reconciliation and overlap removal.
void BM_SlidingWindowSeamWindow(benchmark::State& state) {
    using namespace test_support::ml;
    const auto manager = AsrManager::make(ASRConfig(), testing::loadToneModels(tdt::ToneModelSet::v2));
    std::vector<std::string> pieces;
    for (int i = 0; i < 24; ++i) pieces.push_back(tdt::tonePieces()[std::size_t(3 + i % 20)]);
    auto script = tdt::speak(tdt::ToneModelSet::v2, pieces);
    script.samples.resize(240000, 0.0f);
    auto first = TdtDecoderState::make(2);
    const auto previous = manager->transcribeChunk(script.samples, first, {}, std::nullopt, 0, false);
    for (auto _ : state) {
        auto decoder = first;
        benchmark::DoNotOptimize(
            manager->transcribeChunk(script.samples, decoder, previous.tokens, previous.timestamps, 0, false));
    }
    reportRealTime(state, 15.0);
}
BENCHMARK(BM_SlidingWindowSeamWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::asr
