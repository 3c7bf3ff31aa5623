// The multilingual streaming recognizer on 1120 ms chunks with the real encoder cache shapes
// ([1, 24, 56, 1024] and [1, 24, 1024, 8], passed through the band test encoder): eight chunks
// of speech per stream on the B1, B2 and bare step paths, with and without the next chunk
// encoded ahead; a blank-heavy chunk decoded speculatively (K = 8) and frame by frame; and the
// token choice over 13,088 logits with 0 and 100 vocabulary terms. Counters give the speed
// against real time, and for the token choice the ratio to a plain argmax timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_band_models.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/tests/multilingual_probe.hpp"

namespace kestrune::asr {
namespace {

using testing::ManagerProbe;
using testing::band::Options;
using testing::band::Step;

constexpr int chunksPerStream = 8;
constexpr double chunkSeconds = 1.12;

Options realCaches(Options options) {
    options.cacheChannelShape = {1, 24, 56, 1024};
    options.cacheTimeShape = {1, 24, 1024, 8};
    return options;
}

// A word every 8 frames: a tone of 4 frames, then 4 quiet ones.
std::vector<float> speech(std::int64_t chunks) {
    std::vector<testing::band::Sound> script;
    for (std::int64_t frame = 0; frame < chunks * 14; frame += 8)
        script.push_back({2 + (frame / 8) % 12, 4}), script.push_back({std::nullopt, 4});
    auto audio = testing::band::speak(script);
    audio.resize(std::size_t(chunks * testing::band::chunkSamples), 0.0f);
    return audio;
}

void BM_StreamChunks(benchmark::State& state) {
    const Step step = state.range(0) == 0 ? Step::fused : state.range(0) == 1 ? Step::argmax : Step::bare;
    const bool ahead = state.range(1) == 1;
    if (ahead)
        unsetenv("KESTRUNE_DISABLE_TRIPLE_STAGE");
    else
        setenv("KESTRUNE_DISABLE_TRIPLE_STAGE", "1", 1);
    test_support::ml::TempDir folder;
    testing::band::writeModels(folder.path(), realCaches({.steps = {step}}));
    ManagerProbe manager;
    manager.loadModels(folder.path());
    const auto audio = speech(chunksPerStream);
    for (auto _ : state) {
        manager.reset();
        manager.process(audio);
        benchmark::DoNotOptimize(manager.finish());
    }
    unsetenv("KESTRUNE_DISABLE_TRIPLE_STAGE");
    const double chunks = double(state.iterations()) * chunksPerStream;
    state.counters["time_per_chunk"] = benchmark::Counter(chunks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_real_time"] = benchmark::Counter(chunks * chunkSeconds, benchmark::Counter::kIsRate);
    state.counters["encoder_ms_per_chunk"] = double(manager.encNanos()) / 1e6 / chunks;
    state.counters["decode_ms_per_chunk"] = double(manager.decNanos()) / 1e6 / chunks;
}
BENCHMARK(BM_StreamChunks)
    ->ArgNames({"path_b1_b2_bare", "ahead"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One chunk with a single word: 13 of 14 frames blank.
void BM_BlankHeavyChunk(benchmark::State& state) {
    const bool speculative = state.range(0) == 1;
    setenv("KESTRUNE_ENABLE_SMART_SPECULATIVE", speculative ? "1" : "0", 1);
    test_support::ml::TempDir folder;
    testing::band::writeModels(folder.path(), {.steps = {Step::fused}, .decoder = true, .batchedK = 8});
    ManagerProbe manager;
    manager.loadModels(folder.path());
    const auto audio = testing::band::speak({{std::nullopt, 5}, {3, 2}, {std::nullopt, 7}});
    for (auto _ : state) {
        manager.reset();
        manager.process(audio);
        benchmark::DoNotOptimize(manager.finish());
    }
    unsetenv("KESTRUNE_ENABLE_SMART_SPECULATIVE");
    const double iterations = double(state.iterations());
    state.counters["decode_ms_per_chunk"] = double(manager.decNanos()) / 1e6 / iterations;
    state.counters["windows_per_chunk"] = double(manager.specWindowsTotal()) / iterations;
    state.counters["x_real_time"] = benchmark::Counter(iterations * chunkSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlankHeavyChunk)->ArgName("speculative")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

class TokenChoice : public ManagerProbe {
public:
    std::int64_t choose(const platform::ml::MultiArray& logits) { return selectToken(logits); }
};

// A vocabulary of 13,087 pieces: words "▁w<n>" and endings; the blank is 13,087.
void BM_SelectToken(benchmark::State& state) {
    constexpr std::int64_t vocabulary = 13087;
    test_support::ml::TempDir folder;
    testing::band::writeModels(folder.path(),
                               {.steps = {Step::fused},
                                .metadataOverrides = {{"vocab_size", vocabulary}, {"blank_idx", vocabulary},
                                                      {"lang_tag_token_ids", nlohmann::json::array()}}});
    nlohmann::json pieces = nlohmann::json::object();
    for (std::int64_t id = 0; id < vocabulary; ++id)
        pieces[std::to_string(id)] = id % 3 == 0 ? "\u2581w" + std::to_string(id) : "e" + std::to_string(id % 100);
    testing::band::writeText(folder.path() / "tokenizer.json", pieces.dump());
    TokenChoice manager;
    manager.loadModels(folder.path());
    std::vector<CustomVocabularyTerm> terms;
    for (std::int64_t term = 0; term < state.range(0); ++term)
        terms.emplace_back("w" + std::to_string(term * 37) + "e" + std::to_string(term % 100) + " alpha");
    manager.setCustomVocabulary(terms);
    manager.observeForBenchmark(3 * 37);
    platform::ml::MultiArray logits({1, 1, 1, vocabulary + 1}, platform::ml::MultiArrayDataType::Float32);
    for (std::int64_t i = 0; i <= vocabulary; ++i) logits.setValue(i, double((i * 7919) % 1000) / 100.0);
    for (auto _ : state) benchmark::DoNotOptimize(manager.choose(logits));

    // The plain argmax over the same logits, timed here for the ratio.
    const float* values = logits.data<float>();
    constexpr int rounds = 2000;
    std::int64_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        std::int64_t best = 0;
        for (std::int64_t i = 1; i <= vocabulary; ++i)
            if (values[i] > values[best]) best = i;
        sink += best;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
    const double argmaxSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    state.counters["argmax_us"] = argmaxSeconds * 1e6;
    state.counters["x_plain_argmax"] =
        benchmark::Counter(argmaxSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SelectToken)->ArgName("terms")->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace kestrune::asr
