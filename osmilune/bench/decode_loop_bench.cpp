// The decode loop's own work per token (filters, sampler, cache update, bookkeeping) at
// Whisper large-v3 sizes, with a decoder whose prediction hands back prepared outputs at
// once. Reports microseconds per token and their ratio to one copy of the step's logits
// measured in the same run (a memory-bandwidth yardstick).
#include "osmilune/bench/bench_tokenizer.hpp"
#include "osmilune/core/text/greedy_token_sampler.hpp"
#include "osmilune/core/text_decoder.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>

namespace {

using namespace osmilune;
using platform::ml::Float16;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr std::int64_t V = 51866, E = 5120, S = 224, W = 1500;

using bench::BenchTokenizer;

// Hands back one prepared output per step: fresh logits (filters write into them), the same
// cache slices and alignment row.
class PreparedDecoder : public TextDecoder {
public:
    PreparedDecoder() : logits_({1, 1, V}, MultiArrayDataType::Float16) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-5.0f, 5.0f);
        for (std::int64_t i = 0; i < V; ++i) logits_.setValue(i, noise(random));
        keys_ = MultiArray({1, E, 1, 1}, MultiArrayDataType::Float16);
        values_ = MultiArray({1, E, 1, 1}, MultiArrayDataType::Float16);
        alignment_ = MultiArray({1, W}, MultiArrayDataType::Float16);
    }
    TextDecoderMLMultiArrayOutputType predictLogits(const TextDecoderMLMultiArrayInputType& inputs,
                                                    std::stop_token) override {
        MultiArray logits({1, 1, V}, MultiArrayDataType::Float16);
        std::memcpy(logits.dataPointer(), logits_.dataPointer(), V * sizeof(Float16));
        // A different text token leads at every position, never the end or a timestamp.
        const auto position = static_cast<std::int64_t>(inputs.cacheLength.value(0));
        logits.setValue((position * 7919) % 50000, 20.0);
        return {logits, DecodingCache{keys_, values_, alignment_}};
    }

private:
    MultiArray logits_, keys_, values_, alignment_;
};

double logitsCopySeconds() {
    std::vector<std::uint16_t> from(V, 1), to(V);
    const auto start = std::chrono::steady_clock::now();
    constexpr int rounds = 2000;
    for (int i = 0; i < rounds; ++i) {
        from[i % V] = static_cast<std::uint16_t>(i);
        std::memcpy(to.data(), from.data(), V * sizeof(std::uint16_t));
        benchmark::DoNotOptimize(to.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void DecodeLoop223Tokens(benchmark::State& state) {
    PreparedDecoder decoder;
    decoder.setTokenizer(std::make_shared<BenchTokenizer>());
    decoder.setIsModelMultilingual(true);
    const SpecialTokens special;
    // The application's options: timestamps and word timestamps on, greedy first attempt.
    DecodingOptions options;
    options.wordTimestamps = true;
    options.chunkingStrategy = ChunkingStrategy::vad;
    const TranscriptionCallback callback = [](const TranscriptionProgress&) { return std::optional<bool>(); };
    MultiArray encoderOutput({1, E, 1, W}, MultiArrayDataType::Float16);

    double ownSeconds = 0, tokens = 0, filtering = 0, sampling = 0, caching = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto inputs = DecodingInputs::create({special.startOfTranscriptToken, special.englishToken,
                                              special.transcribeToken, special.timeTokenBegin},
                                             E, S, W);
        GreedyTokenSampler sampler(Float16(0.0f), special.endToken, options);
        state.ResumeTiming();
        const auto result = decoder.decodeText(encoderOutput, inputs, sampler, options, callback);
        ownSeconds += result.timings->decodingLoop - result.timings->decodingPredictions;
        tokens += result.timings->totalDecodingLoops;
        filtering += result.timings->decodingFiltering;
        sampling += result.timings->decodingSampling;
        caching += result.timings->decodingKvCaching;
        if (result.timings->totalDecodingLoops != 223) state.SkipWithError("the loop did not run 223 steps");
    }
    const double perToken = ownSeconds / tokens;
    state.counters["loopMicrosecondsPerToken"] = perToken * 1e6;
    // The stages the engine times itself, per token.
    state.counters["filteringMicroseconds"] = filtering / tokens * 1e6;
    state.counters["samplingMicroseconds"] = sampling / tokens * 1e6;
    state.counters["cachingMicroseconds"] = caching / tokens * 1e6;
    state.counters["logitsCopiesPerToken"] = perToken / logitsCopySeconds();
}
BENCHMARK(DecodeLoop223Tokens)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
