// Encoding throughput of the byte-level BPE pipeline on 1 MB of English prose.
#include <benchmark/benchmark.h>

#include <iostream>

#include "tarvenic/tokenizers/pre_trained_tokenizer.hpp"
#include "tarvenic/tokenizers/tests/fixtures.hpp"

namespace tarvenic::tokenizers {
namespace {

void EncodeEnglishMegabyte(benchmark::State& state) {
    const auto files = fixtures::byteLevelBpe();
    const PreTrainedTokenizer tokenizer(fixtures::tree(files.tokenizerConfigJson), fixtures::tree(files.tokenizerJson),
                                        true);
    const std::string text = fixtures::englishText(1 << 20);
    std::size_t tokens = 0;
    for (auto _ : state) {
        const auto ids = tokenizer.encode(text, false);
        tokens += ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["tokens_per_second"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(EncodeEnglishMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvenic::tokenizers
