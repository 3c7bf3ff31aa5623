// One window of the offline encoder-decoder recognizers on their tiny test model sets, decoded to
// the full length: Canary's cache-less greedy decoder over L = 128 positions (118 decoder and
// projection runs after the 10-token prompt), and Cohere's decoder with its 16 fp16 key-value
// caches passed in and back (108 runs). Counters give the speed against real time and the time
// per decoder run, so the recognizers' own work per step can be read against the model calls.
// The one-pass recognizers run at their window limits: Paraformer with timestamps over 512
// feature frames (30.7 s, 256 tokens fired, 128 decoded) and SenseVoice over 1,800 (108 s).
#include <benchmark/benchmark.h>

#include "kestrune/asr/canary/canary_manager.hpp"
#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/tests/canary_test_models.hpp"
#include "kestrune/asr/paraformer/paraformer_manager.hpp"
#include "kestrune/asr/sense_voice/sense_voice_manager.hpp"
#include "kestrune/asr/tests/cohere_test_models.hpp"
#include "kestrune/asr/tests/sense_voice_test_models.hpp"
#include "test_support/ml/transformer_layers.hpp"

namespace kestrune::asr {
namespace {

void reportRealTime(benchmark::State& state, double audioSecondsPerIteration) {
    state.counters["x_real_time"] =
        benchmark::Counter(audioSecondsPerIteration * double(state.iterations()), benchmark::Counter::kIsRate);
}

void reportDecoderRuns(benchmark::State& state, const platform::ml::Model& decoder, std::int64_t before,
                       double audioSeconds) {
    const auto runs = double(decoder.predictionCount() - before);
    state.counters["decoder_runs_per_window"] = runs / double(state.iterations());
    state.counters["time_per_decoder_run"] = benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    reportRealTime(state, audioSeconds);
}

void BM_CanaryWindow(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeCanaryModels(folder.path(), 128, std::nullopt);
    const auto models = CanaryModels::load(folder.path(), CanaryPrecision::int8);
    CanaryManager manager(models);
    const std::vector<float> audio(240000, 0.1f);
    const auto before = models.decoder->predictionCount();
    for (auto _ : state) benchmark::DoNotOptimize(manager.transcribe(audio));
    reportDecoderRuns(state, *models.decoder, before, 15.0);
}
BENCHMARK(BM_CanaryWindow)->Unit(benchmark::kMillisecond);

void BM_CohereWindow(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeCohereModels(folder.path(), std::nullopt);
    const auto models = CoherePipeline::loadModels(folder.path(), folder.path(), folder.path(),
                                                   CoherePipeline::DecoderVariant::v2, platform::ml::ComputeUnits::all);
    const CoherePipeline pipeline(std::make_shared<CohereMelSpectrogram>(
        CohereMelSpectrogram::Config{16000, 400, 160, 128, 0, 8000, 0.97f, 2, 5.9604645e-08f, 1e-5f}));
    const std::vector<float> audio(560000, 0.1f);
    const auto before = models.decoder->predictionCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pipeline.transcribe(audio, models, CohereAsrConfig::Language::english, 98, 1.1f, 3));
    reportDecoderRuns(state, *models.decoder, before, 35.0);
}
BENCHMARK(BM_CohereWindow)->Unit(benchmark::kMillisecond);

// Cohere's cache-external decoder at its real widths (two of its eight layers compute, the
// others only move their caches on; random fp16 weights): each run is given the window's
// encoder output, and with reuse the interpreter
// takes the cross-attention keys and values it computed at the run before. The argument
// turns reuse on (1) or off (0); time_per_decoder_run compares the two.
void writeCohereShapedDecoder(const std::filesystem::path& folder, int layers) {
    using namespace test_support::ml;
    constexpr std::int64_t d = CohereAsrConfig::decoderHiddenSize, heads = CohereAsrConfig::numDecoderHeads,
                           hd = CohereAsrConfig::headDim, S = CohereAsrConfig::maxSeqLen, F = 438,
                           width = CohereAsrConfig::encoderHiddenSize, V = CohereAsrConfig::vocabSize;
    ModelBuilder builder("cohere_decoder_cache_external_v2");
    auto& f = builder.function("main");
    Names n;
    f.input("input_id", {"int32", {1, 1}});
    f.input("position_id", {"int32", {1, 1}});
    f.input("encoder_hidden_states", half({1, F, width}));
    f.input("cross_attention_mask", half({1, 1, 1, F}));
    f.input("attention_mask", half({1, 1, 1, S}));
    const auto tokens = f.weight("tokens", half({V, d}), randomValues(std::size_t(V * d), 1, 0.1));
    const auto places = f.weight("places", half({S, d}), randomValues(std::size_t(S * d), 2, 0.1));
    f.op("reshape", {{"x", var("input_id")}, {"shape", i32s({1})}}, {"int32", {1}}, "id");
    f.op("reshape", {{"x", var("position_id")}, {"shape", i32s({1})}}, {"int32", {1}}, "at");
    f.op("gather", {{"x", var(tokens)}, {"indices", var("id")}, {"axis", i32(0)}}, half({1, d}), "token");
    f.op("gather", {{"x", var(places)}, {"indices", var("at")}, {"axis", i32(0)}}, half({1, d}), "place");
    f.op("add", {{"x", var("token")}, {"y", var("place")}}, half({1, d}), "embedded");
    std::string x = f.op("reshape", {{"x", var("embedded")}, {"shape", i32s({1, 1, d})}}, half({1, 1, d}), "x0");
    f.ops("one_hot", {{"indices", var("at")}, {"one_hot_vector_size", i32(S)}, {"axis", i32(-1)}, {"on_value", f32(1)},
                      {"off_value", f32(0)}},
          {{"slot_f32", {"fp32", {1, S}}}});
    f.op("cast", {{"x", var("slot_f32")}, {"dtype", str("fp16")}}, half({1, S}), "slot_h");
    f.op("reshape", {{"x", var("slot_h")}, {"shape", i32s({1, 1, S, 1})}}, half({1, 1, S, 1}), "slot");
    f.op("sub", {{"x", f16(1)}, {"y", var("slot")}}, half({1, 1, S, 1}), "keep");
    auto heads4 = [&](const std::string& v) {
        auto r = f.op("reshape", {{"x", var(v)}, {"shape", i32s({1, 1, heads, hd})}}, half({1, 1, heads, hd}), n("r"));
        return f.op("transpose", {{"x", var(r)}, {"perm", i32s({0, 2, 1, 3})}}, half({1, heads, 1, hd}), n("t"));
    };
    auto placeInCache = [&](const std::string& cache, const std::string& fresh) {
        f.input(cache, half({1, heads, S, hd}));
        const auto kept = f.op("mul", {{"x", var(cache)}, {"y", var("keep")}}, half({1, heads, S, hd}), n("kept"));
        const auto placed = f.op("mul", {{"x", var(fresh)}, {"y", var("slot")}}, half({1, heads, S, hd}), n("placed"));
        f.op("add", {{"x", var(kept)}, {"y", var(placed)}}, half({1, heads, S, hd}), cache + "_out");
        f.output(cache + "_out");
    };
    std::string lastFresh;
    for (int l = 0; l < layers; ++l) {
        const std::string L = std::to_string(l);
        const auto seed = std::uint32_t(100 * (l + 1));
        const auto h = layerNorm(f, n, x, 1, d);
        const auto q = heads4(linear(f, n, h, 1, d, d, seed + 1));
        for (const char* kind : {"k", "v"}) {
            lastFresh = heads4(linear(f, n, h, 1, d, d, seed + (kind[0] == 'k' ? 2 : 3)));
            placeInCache(std::string(kind) + "_cache_" + L, lastFresh);
        }
        const auto a = f.op("scaled_dot_product_attention",
                            {{"query", var(q)}, {"key", var("k_cache_" + L + "_out")}, {"value", var("v_cache_" + L + "_out")},
                             {"attn_mask", var("attention_mask")}},
                            half({1, heads, 1, hd}), n("self"));
        const auto joined = f.op("transpose", {{"x", var(a)}, {"perm", i32s({0, 2, 1, 3})}}, half({1, 1, heads, hd}), n("t"));
        const auto flat = f.op("reshape", {{"x", var(joined)}, {"shape", i32s({1, 1, d})}}, half({1, 1, d}), n("r"));
        const auto r = f.op("add", {{"x", var(x)}, {"y", var(linear(f, n, flat, 1, d, d, seed + 4))}}, half({1, 1, d}), n("res"));
        const auto q2 = linear(f, n, layerNorm(f, n, r, 1, d), 1, d, d, seed + 5);
        const auto keys = linear(f, n, "encoder_hidden_states", F, width, d, seed + 6, false);
        const auto values = linear(f, n, "encoder_hidden_states", F, width, d, seed + 7);
        const auto c = attention(f, n, q2, keys, values, 1, F, d, heads);
        const auto r2 = f.op("add", {{"x", var(r)}, {"y", var(linear(f, n, c, 1, d, d, seed + 8))}}, half({1, 1, d}), n("res"));
        const auto g = f.op("gelu", {{"x", var(linear(f, n, layerNorm(f, n, r2, 1, d), 1, d, 4 * d, seed + 9))}, {"mode", str("EXACT")}},
                            half({1, 1, 4 * d}), n("gelu"));
        x = f.op("add", {{"x", var(r2)}, {"y", var(linear(f, n, g, 1, 4 * d, d, seed + 10))}}, half({1, 1, d}), n("res"));
    }
    for (int l = layers; l < CohereAsrConfig::numDecoderLayers; ++l) {
        for (const char* kind : {"k", "v"}) placeInCache(std::string(kind) + "_cache_" + std::to_string(l), lastFresh);
    }
    f.op("linear", {{"x", var(layerNorm(f, n, x, 1, d))}, {"weight", var(tokens)}}, half({1, 1, V}), "logits");
    f.output("logits");
    builder.write(folder);
}

void BM_CohereShapedDecoderRuns(benchmark::State& state) {
    static const test_support::ml::TempDir folder;
    static const bool written = (writeCohereShapedDecoder(folder.path(), 2), true);
    (void)written;
    platform::ml::ModelConfiguration configuration;
    configuration.reuseAcrossPredictions = state.range(0) != 0;
    const auto decoder = platform::ml::Model::load(folder.path() / "cohere_decoder_cache_external_v2.mlmodelc", configuration);
    const CoherePipeline pipeline(std::make_shared<CohereMelSpectrogram>(
        CohereMelSpectrogram::Config{16000, 400, 160, 128, 0, 8000, 0.97f, 2, 5.9604645e-08f, 1e-5f}));
    const auto encoded = test_support::ml::randomHalfArray({1, 438, CohereAsrConfig::encoderHiddenSize}, 3);
    const auto before = decoder->predictionCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline.decodeCacheExternal(encoded, 438, CohereAsrConfig::Language::english, 40, 1.1f, 3,
                                                              *decoder, true));
    reportDecoderRuns(state, *decoder, before, 35.0);
    state.counters["reused_per_run"] =
        double(decoder->reusedRegionCount()) / std::max(1.0, double(decoder->predictionCount() - before));
}
BENCHMARK(BM_CohereShapedDecoderRuns)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Loud and quiet frames in turn, so tokens fire and the envelope has runs to snap to.
std::vector<float> alternatingFrames(std::size_t frames) {
    std::vector<float> energies;
    for (std::size_t i = 0; i < frames; ++i) energies.push_back(i % 4 < 2 ? 0.55f : 0.35f);
    return testing::paraformerAudio(energies);
}

void BM_ParaformerTimestamps(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeParaformerModels(folder.path());
    ParaformerManager manager(ParaformerModels::load(folder.path(), ParaformerPrecision::int8));
    const auto audio = alternatingFrames(512);
    for (auto _ : state) benchmark::DoNotOptimize(manager.transcribeWithTimestamps(audio));
    reportRealTime(state, double(audio.size()) / 16000.0);
}
BENCHMARK(BM_ParaformerTimestamps)->Unit(benchmark::kMillisecond);

void BM_SenseVoiceDetailed(benchmark::State& state) {
    test_support::ml::TempDir folder;
    testing::writeSenseVoiceModels(folder.path());
    SenseVoiceManager manager(SenseVoiceModels::load(folder.path(), SenseVoiceEncoderPrecision::int8));
    const auto audio = alternatingFrames(1800);
    for (auto _ : state) benchmark::DoNotOptimize(manager.transcribeDetailed(audio));
    reportRealTime(state, double(audio.size()) / 16000.0);
}
BENCHMARK(BM_SenseVoiceDetailed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune::asr
