// Reading and writing a tokenizer-sized document: a 50,000-entry vocabulary
// object and a 50,000-entry array of merge pairs (about 2 MB of JSON).
#include <benchmark/benchmark.h>

#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"

namespace {

std::string largeDocument() {
    platform::JsonValue vocab = platform::JsonValue::object();
    platform::JsonValue merges = platform::JsonValue::array();
    for (int i = 0; i < 50000; ++i) {
        vocab.asObject().emplace_back("tok" + std::to_string(i), i);
        merges.push("t" + std::to_string(i) + " o" + std::to_string(i));
    }
    platform::JsonValue doc = platform::JsonValue::object();
    doc.set("vocab", std::move(vocab)).set("merges", std::move(merges));
    return platform::writeJson(doc);
}

void BM_ParseLargeDocument(benchmark::State& state) {
    const std::string text = largeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(platform::parseJson(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargeDocument)->Unit(benchmark::kMillisecond);

void BM_WriteLargeDocumentSorted(benchmark::State& state) {
    const platform::JsonValue value = platform::parseJson(largeDocument());
    for (auto _ : state) benchmark::DoNotOptimize(platform::writeJson(value, platform::JsonWriteOptions::documents()));
}
BENCHMARK(BM_WriteLargeDocumentSorted)->Unit(benchmark::kMillisecond);

}  // namespace
