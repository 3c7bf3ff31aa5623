// StyleTTS2: one chunk of 250 tokens (the 256-token bucket) through the synthesizer, host glue
// included (padding, noise, style blend, durations, alignment products, shift), on stand-in
// stages of the real widths with random fp16 weights. Reports seconds of work per second of audio.
//
// Stand-ins: text encoder = embedding 178 x 512 and three k5 convolutions; BERT = embedding
// 178 x 768 and two 12-head encoder layers, projected to 512 channels; reference encoder = two
// k3 convolutions 80 -> 256 and a mean; sampler = five 768 -> 1024 -> 256 steps; duration
// predictor = two 512-wide projections and logits over 50 columns that hold every token about
// 6 frames (F = 1500); pitch/energy = k3 convolutions 512 -> 256 -> 2 and a sine source held 300
// samples a frame; first decoder = a k3 convolution 514 -> 512 and a x2 transposed one; last
// decoder = transposed convolutions x5, x5, x6 (512 -> 128 -> 64 -> 32) and a k7 one to 1.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/bench/real_time_factor.hpp"
#include "kestrune/tts/style_tts2/pipeline/synthesize/style_tts2_synthesizer.hpp"
#include "kestrune/tts/style_tts2/style_tts2_constants.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/transformer_layers.hpp"

namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;
using kestrune::tts::StyleTTS2Constants;

constexpr std::int64_t flexible = -1, tokens = 250, vocabulary = 178;
using Range = std::vector<std::pair<std::int64_t, std::int64_t>>;

Range channelsBy(std::int64_t channels) { return {{1, 1}, {channels, channels}, {1, -1}}; }
const Range row = {{1, 1}, {1, -1}};

std::string cast(FunctionBuilder& f, Names& n, const std::string& x, const std::string& dtype,
                 std::vector<std::int64_t> shape, const std::string& name = "") {
    return f.op("cast", {{"x", var(x)}, {"dtype", str(dtype)}}, {dtype, std::move(shape)}, name.empty() ? n("cast") : name);
}

std::string conv(FunctionBuilder& f, Names& n, const std::string& x, std::int64_t in, std::int64_t out,
                 std::int64_t kernel, std::uint32_t seed) {
    const auto w = f.weight(n("cw"), half({out, in, kernel}),
                            randomValues(std::size_t(out * in * kernel), seed, std::sqrt(3.0 / double(in * kernel))));
    return f.op("conv",
                {{"x", var(x)}, {"weight", var(w)}, {"strides", i32s({1})}, {"pad_type", str("custom")},
                 {"pad", i32s({kernel / 2, kernel / 2})}, {"dilations", i32s({1})}, {"groups", i32(1)}},
                half({1, out, flexible}), n("conv"));
}

std::string upsample(FunctionBuilder& f, Names& n, const std::string& x, std::int64_t in, std::int64_t out,
                     std::int64_t kernel, std::int64_t stride, std::uint32_t seed) {
    const auto w = f.weight(n("uw"), half({in, out, kernel}),
                            randomValues(std::size_t(in * out * kernel), seed, std::sqrt(3.0 * double(stride) / double(in * kernel))));
    const std::int64_t pad = (kernel - stride) / 2;
    return f.op("conv_transpose",
                {{"x", var(x)}, {"weight", var(w)}, {"strides", i32s({stride})}, {"pad_type", str("custom")},
                 {"pad", i32s({pad, pad})}, {"dilations", i32s({1})}, {"groups", i32(1)}},
                half({1, out, flexible}), n("up"));
}

std::string leaky(FunctionBuilder& f, Names& n, const std::string& x, std::vector<std::int64_t> shape) {
    return f.op("leaky_relu", {{"x", var(x)}, {"alpha", f16(0.1)}}, half(std::move(shape)), n("act"));
}

void writeTextEncoder(const fs::path& folder) {
    ModelBuilder builder("text_encoder_fp16");
    auto& f = builder.function("main");
    Names n;
    f.input("tokens", {"int32", {1, flexible}}, row).input("input_lengths", {"int32", {1}});
    f.input("text_mask", {"fp32", {1, flexible}}, row);
    f.weight("embedding", half({vocabulary, 512}), randomValues(vocabulary * 512, 1, 1.0));
    auto h = f.op("gather", {{"x", var("embedding")}, {"indices", var("tokens")}, {"axis", i32(0)}},
                  half({1, flexible, 512}), "embedded");
    h = f.op("transpose", {{"x", var(h)}, {"perm", i32s({0, 2, 1})}}, half({1, 512, flexible}), "channels");
    for (std::uint32_t layer = 0; layer < 3; ++layer)
        h = leaky(f, n, conv(f, n, h, 512, 512, 5, 10 + layer), {1, 512, flexible});
    cast(f, n, h, "fp32", {1, 512, flexible}, "t_en");
    f.output("t_en");
    builder.write(folder);
}

void writeBert(const fs::path& folder, const std::string& name, std::int64_t t, int layers) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    Names n;
    f.input("tokens", {"int32", {1, t}}).input("attention_mask", {"int32", {1, t}});
    f.weight("embedding", half({vocabulary, 768}), randomValues(vocabulary * 768, 2, 1.0));
    auto h = f.op("gather", {{"x", var("embedding")}, {"indices", var("tokens")}, {"axis", i32(0)}}, half({1, t, 768}),
                  "embedded");
    for (int layer = 0; layer < layers; ++layer) h = encoderLayer(f, n, h, t, 768, 12, 100 + 10 * std::uint32_t(layer));
    cast(f, n, h, "fp32", {1, t, 768}, "bert_dur");
    const auto projected = linear(f, n, h, t, 768, 512, 300);
    const auto encoded = f.op("transpose", {{"x", var(projected)}, {"perm", i32s({0, 2, 1})}}, half({1, 512, t}), "enc");
    cast(f, n, encoded, "fp32", {1, 512, t}, "d_en");
    f.output("bert_dur").output("d_en");
    builder.write(folder);
}

void writeRefEncoder(const fs::path& folder) {
    ModelBuilder builder("ref_encoder_fp16");
    auto& f = builder.function("main");
    Names n;
    f.input("mel", {"fp32", {1, 1, 80, flexible}}, {{1, 1}, {1, 1}, {80, 80}, {1, -1}});
    f.op("reshape", {{"x", var("mel")}, {"shape", i32s({1, 80, -1})}}, {"fp32", {1, 80, flexible}}, "bands");
    auto h = cast(f, n, "bands", "fp16", {1, 80, flexible});
    h = leaky(f, n, conv(f, n, h, 80, 256, 3, 20), {1, 256, flexible});
    h = conv(f, n, h, 256, 256, 3, 21);
    h = f.op("reduce_mean", {{"x", var(h)}, {"axes", i32s({2})}, {"keep_dims", boolean(false)}}, half({1, 256}), "pooled");
    cast(f, n, h, "fp32", {1, 256}, "ref_s");
    f.output("ref_s");
    builder.write(folder);
}

void writeSampler(const fs::path& folder, const std::string& name, std::int64_t t) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    Names n;
    f.input("noise_init", {"fp32", {1, 1, 256}}).input("noises_aux", {"fp32", {4, 1, 1, 256}});
    f.input("embedding", {"fp32", {1, t, 768}}).input("features", {"fp32", {1, 256}});
    f.op("reduce_mean", {{"x", var("embedding")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}},
         {"fp32", {1, 1, 768}}, "context32");
    const auto context = linear(f, n, cast(f, n, "context32", "fp16", {1, 1, 768}), 1, 768, 256, 400);
    f.op("reshape", {{"x", var("features")}, {"shape", i32s({1, 1, 256})}}, {"fp32", {1, 1, 256}}, "features3");
    const auto features = cast(f, n, "features3", "fp16", {1, 1, 256});
    auto x = cast(f, n, "noise_init", "fp16", {1, 1, 256});
    const auto aux = cast(f, n, "noises_aux", "fp16", {4, 1, 1, 256});
    for (std::int64_t step = 0; step < 5; ++step) {
        const auto joined = f.op("concat", {{"values", list({x, context, features})}, {"axis", i32(2)}, {"interleave", boolean(false)}},
                                 half({1, 1, 768}), n("joined"));
        const auto up = linear(f, n, joined, 1, 768, 1024, 410 + std::uint32_t(step) * 10);
        const auto act = f.op("gelu", {{"x", var(up)}, {"mode", str("EXACT")}}, half({1, 1, 1024}), n("gelu"));
        const auto delta = linear(f, n, act, 1, 1024, 256, 415 + std::uint32_t(step) * 10);
        const auto halfX = f.op("mul", {{"x", var(x)}, {"y", f16(0.5)}}, half({1, 1, 256}), n("scaled"));
        x = f.op("add", {{"x", var(halfX)}, {"y", var(delta)}}, half({1, 1, 256}), n("step"));
        if (step < 4) {
            const auto noise = f.op("slice_by_size", {{"x", var(aux)}, {"begin", i32s({step, 0, 0, 0})}, {"size", i32s({1, 1, 1, 256})}},
                                    half({1, 1, 1, 256}), n("noise"));
            const auto flat = f.op("reshape", {{"x", var(noise)}, {"shape", i32s({1, 1, 256})}}, half({1, 1, 256}), n("flat"));
            x = f.op("add", {{"x", var(x)}, {"y", var(flat)}}, half({1, 1, 256}), n("noised"));
        }
    }
    const auto out = f.op("reshape", {{"x", var(x)}, {"shape", i32s({1, 256})}}, half({1, 256}), "out");
    cast(f, n, out, "fp32", {1, 256}, "s_pred");
    f.output("s_pred");
    builder.write(folder);
}

void writeDurationPredictor(const fs::path& folder) {
    ModelBuilder builder("duration_predictor_fp16");
    auto& f = builder.function("main");
    Names n;
    f.input("d_en", {"fp32", {1, 512, flexible}}, channelsBy(512)).input("s", {"fp32", {1, 128}});
    f.input("text_mask", {"fp32", {1, flexible}}, row);
    f.op("transpose", {{"x", var("d_en")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, flexible, 512}}, "tokens_first");
    auto h = cast(f, n, "tokens_first", "fp16", {1, flexible, 512});
    h = leaky(f, n, linear(f, n, h, flexible, 512, 512, 500), {1, flexible, 512});
    h = linear(f, n, h, flexible, 512, 512, 501);
    cast(f, n, h, "fp32", {1, flexible, 512}, "d");
    // Small weights around logit(6 / 50): about 6 frames a token.
    f.weight("logit_w", half({50, 512}), randomValues(50 * 512, 502, 0.001));
    f.weight("logit_b", half({50}), std::vector<double>(50, std::log(0.12 / 0.88)));
    f.op("linear", {{"x", var(h)}, {"weight", var("logit_w")}, {"bias", var("logit_b")}}, half({1, flexible, 50}), "logits");
    cast(f, n, "logits", "fp32", {1, flexible, 50}, "duration");
    f.output("d").output("duration");
    builder.write(folder);
}

void writeF0nHarSource(const fs::path& folder) {
    ModelBuilder builder("fused_f0n_har_source");
    auto& f = builder.function("main");
    Names n;
    f.input("en", {"fp32", {1, 512, flexible}}, channelsBy(512)).input("s", {"fp32", {1, 128}});
    auto h = cast(f, n, "en", "fp16", {1, 512, flexible});
    h = leaky(f, n, conv(f, n, h, 512, 256, 3, 600), {1, 256, flexible});
    h = conv(f, n, h, 256, 2, 3, 601);
    f.ops("split", {{"x", var(h)}, {"num_splits", i32(2)}, {"axis", i32(1)}},
          {{"pitch", half({1, 1, flexible})}, {"energy", half({1, 1, flexible})}});
    const auto pitch = cast(f, n, "pitch", "fp32", {1, 1, flexible});
    f.op("reshape", {{"x", var(pitch)}, {"shape", i32s({1, -1})}}, {"fp32", {1, flexible}}, "F0_pred");
    const auto energy = cast(f, n, "energy", "fp32", {1, 1, flexible});
    f.op("reshape", {{"x", var(energy)}, {"shape", i32s({1, -1})}}, {"fp32", {1, flexible}}, "N_pred");
    f.op("expand_dims", {{"x", var(pitch)}, {"axes", i32s({3})}}, {"fp32", {1, 1, flexible, 1}}, "column");
    f.op("tile", {{"x", var("column")}, {"reps", i32s({1, 1, 1, 300})}}, {"fp32", {1, 1, flexible, 300}}, "held");
    f.op("reshape", {{"x", var("held")}, {"shape", i32s({1, 1, -1})}}, {"fp32", {1, 1, flexible}}, "phase");
    f.op("sin", {{"x", var("phase")}}, {"fp32", {1, 1, flexible}}, "har_source");
    f.output("F0_pred").output("N_pred").output("har_source");
    builder.write(folder);
}

void writeDecoderPre(const fs::path& folder) {
    ModelBuilder builder("decoder_pre_fp16");
    auto& f = builder.function("main");
    Names n;
    f.input("asr", {"fp32", {1, 512, flexible}}, channelsBy(512)).input("f0_pred", {"fp32", {1, flexible}}, row);
    f.input("n_pred", {"fp32", {1, flexible}}, row).input("ref", {"fp32", {1, 128}});
    f.op("expand_dims", {{"x", var("f0_pred")}, {"axes", i32s({1})}}, {"fp32", {1, 1, flexible}}, "pitch");
    f.op("expand_dims", {{"x", var("n_pred")}, {"axes", i32s({1})}}, {"fp32", {1, 1, flexible}}, "energy");
    f.op("concat", {{"values", list({"asr", "pitch", "energy"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"fp32", {1, 514, flexible}}, "joined");
    auto h = cast(f, n, "joined", "fp16", {1, 514, flexible});
    h = leaky(f, n, conv(f, n, h, 514, 512, 3, 700), {1, 512, flexible});
    h = upsample(f, n, h, 512, 512, 4, 2, 701);
    cast(f, n, h, "fp32", {1, 512, flexible}, "x_pre");
    f.output("x_pre");
    builder.write(folder);
}

void writeDecoderUpsample(const fs::path& folder) {
    ModelBuilder builder("decoder_upsample_fp16");
    auto& f = builder.function("main");
    Names n;
    f.input("x_pre", {"fp32", {1, 512, flexible}}, channelsBy(512)).input("ref", {"fp32", {1, 128}});
    f.input("har_source", {"fp32", {1, 1, flexible}}, channelsBy(1));
    auto h = cast(f, n, "x_pre", "fp16", {1, 512, flexible});
    const struct {
        std::int64_t in, out, stride;
    } stages[] = {{512, 128, 5}, {128, 64, 5}, {64, 32, 6}};
    std::uint32_t seed = 800;
    for (const auto& stage : stages) {
        h = leaky(f, n, h, {1, stage.in, flexible});
        h = upsample(f, n, h, stage.in, stage.out, stage.stride, stage.stride, seed++);
    }
    h = conv(f, n, leaky(f, n, h, {1, 32, flexible}), 32, 1, 7, seed);
    const auto harmonics = cast(f, n, "har_source", "fp16", {1, 1, flexible});
    h = f.op("add", {{"x", var(h)}, {"y", var(harmonics)}}, half({1, 1, flexible}), "voiced");
    h = f.op("tanh", {{"x", var(h)}}, half({1, 1, flexible}), "bounded");
    const auto flat = f.op("reshape", {{"x", var(h)}, {"shape", i32s({1, -1})}}, half({1, flexible}), "flat");
    cast(f, n, flat, "fp32", {1, flexible}, "waveform");
    f.output("waveform");
    builder.write(folder);
}

struct StyleTTS2Bench {
    platform::TemporaryFolder temp{"kestrune-style-bench-"};
    std::unique_ptr<kestrune::tts::StyleTTS2Synthesizer> synthesizer;
    std::vector<std::int32_t> ids;
    std::vector<float> mel;
    std::int64_t melFrames = 0;

    StyleTTS2Bench() {
        kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::error);
        // Every bundle already in the cache root: the store fetches nothing.
        const fs::path repository = temp.path() / "styletts2";
        writeTextEncoder(repository);
        writeBert(repository, "bert_fp16", StyleTTS2Constants::defaultBertTokens, 0);
        writeRefEncoder(repository);
        writeSampler(repository, "fused_diffusion_sampler_fp16", StyleTTS2Constants::defaultBertTokens);
        writeDurationPredictor(repository);
        writeF0nHarSource(repository);
        writeDecoderPre(repository);
        writeDecoderUpsample(repository);
        writeBert(repository, "bert_fp16_t256", 256, 2);
        writeSampler(repository, "fused_diffusion_sampler_fp16_t256", 256);
        auto store = std::make_shared<kestrune::tts::StyleTTS2ModelStore>(temp.path(), platform::ml::ComputeUnits::cpuOnly);
        store->loadIfNeeded();
        synthesizer = std::make_unique<kestrune::tts::StyleTTS2Synthesizer>(store);
        for (std::int64_t i = 0; i < tokens; ++i) ids.push_back(std::int32_t(i == 0 ? 0 : 1 + (i * 37) % 170));
        // Three seconds of reference: 301 frames of a mel with some movement.
        melFrames = 301;
        mel.resize(std::size_t(80 * melFrames));
        for (std::size_t i = 0; i < mel.size(); ++i) mel[i] = float(std::sin(0.01 * double(i))) - 1.0f;
    }
};

StyleTTS2Bench& fixture() {
    static StyleTTS2Bench bench;
    return bench;
}

void BM_StyleTTS2BucketChunk(benchmark::State& state) {
    auto& bench = fixture();
    const std::size_t samples = kestrune::tts::bench::samplesOfSeededRuns(state, [&](std::uint64_t seed) {
        return bench.synthesizer->synthesize(bench.ids, bench.mel, bench.melFrames, StyleTTS2Constants::defaultAlpha,
                                             StyleTTS2Constants::defaultBeta, seed);
    });
    const double audioSeconds = double(samples) / StyleTTS2Constants::sampleRate;
    state.counters["frames"] = double(samples + StyleTTS2Constants::tailTrimSamples) / StyleTTS2Constants::hopSamples;
    kestrune::tts::bench::reportAudioSeconds(state, audioSeconds);
}
BENCHMARK(BM_StyleTTS2BucketChunk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
