#include "kestrune/tts/tests/tiny_style_tts2_models.hpp"

#include <string>
#include <vector>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::testing {
namespace {

using namespace test_support::ml;
namespace fs = std::filesystem;

using Range = std::vector<std::pair<std::int64_t, std::int64_t>>;
const Range tokenRow = {{1, 1}, {1, -1}};

std::vector<double> ramp(std::size_t count, double step) {
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = step * double(i + 1);
    return values;
}

// A [1, C, N] feature tensor (C fixed, N flexible).
Range channelsByTokens(std::int64_t channels) { return {{1, 1}, {channels, channels}, {1, -1}}; }

void writeTextEncoder(const fs::path& repository) {
    ModelBuilder builder("text_encoder_fp16");
    auto& f = builder.function("main");
    f.input("tokens", {"int32", {1, -1}}, tokenRow).input("input_lengths", {"int32", {1}});
    f.input("text_mask", {"fp32", {1, -1}}, tokenRow);
    f.op("cast", {{"x", var("tokens")}, {"dtype", str("fp32")}}, {"fp32", {1, -1}}, "ids");
    f.op("expand_dims", {{"x", var("ids")}, {"axes", i32s({1})}}, {"fp32", {1, 1, -1}}, "row");
    f.constant("scale", {"fp32", {1, 4, 1}}, ramp(4, 0.01));
    f.op("mul", {{"x", var("row")}, {"y", var("scale")}}, {"fp32", {1, 4, -1}}, "t_en");
    f.output("t_en");
    builder.write(repository);
}

// "bert_dur" [1, T, 8] and "d_en" [1, C, T] from 0.01 × id + mask.
void writeBert(const fs::path& repository, const std::string& name, int t, std::optional<int> encoderLength,
               int encoderChannels) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("tokens", {"int32", {1, t}}).input("attention_mask", {"int32", {1, t}});
    f.op("cast", {{"x", var("tokens")}, {"dtype", str("fp32")}}, {"fp32", {1, t}}, "ids");
    f.op("cast", {{"x", var("attention_mask")}, {"dtype", str("fp32")}}, {"fp32", {1, t}}, "mask");
    f.op("mul", {{"x", var("ids")}, {"y", f32(0.01)}}, {"fp32", {1, t}}, "scaled");
    f.op("add", {{"x", var("scaled")}, {"y", var("mask")}}, {"fp32", {1, t}}, "v");
    f.op("expand_dims", {{"x", var("v")}, {"axes", i32s({2})}}, {"fp32", {1, t, 1}}, "column");
    f.constant("dur_scale", {"fp32", {1, 1, 8}}, ramp(8, 0.1));
    f.op("mul", {{"x", var("column")}, {"y", var("dur_scale")}}, {"fp32", {1, t, 8}}, "bert_dur");
    const std::int64_t length = encoderLength.value_or(t);
    f.op("slice_by_size", {{"x", var("v")}, {"begin", i32s({0, 0})}, {"size", i32s({1, length})}},
         {"fp32", {1, length}}, "kept");
    f.op("expand_dims", {{"x", var("kept")}, {"axes", i32s({1})}}, {"fp32", {1, 1, length}}, "row");
    f.constant("en_scale", {"fp32", {1, encoderChannels, 1}}, ramp(std::size_t(encoderChannels), 0.5));
    f.op("mul", {{"x", var("row")}, {"y", var("en_scale")}}, {"fp32", {1, encoderChannels, length}}, "d_en");
    f.output("bert_dur").output("d_en");
    builder.write(repository);
}

// The mean of the mel times a ramp of 256.
void writeRefEncoder(const fs::path& repository) {
    ModelBuilder builder("ref_encoder_fp16");
    auto& f = builder.function("main");
    f.input("mel", {"fp32", {1, 1, 80, -1}}, {{1, 1}, {1, 1}, {80, 80}, {1, -1}});
    f.op("reduce_mean", {{"x", var("mel")}, {"axes", i32s({2, 3})}, {"keep_dims", boolean(false)}}, {"fp32", {1, 1}},
         "level");
    f.constant("style", {"fp32", {1, 256}}, ramp(256, 0.001));
    f.op("mul", {{"x", var("level")}, {"y", var("style")}}, {"fp32", {1, 256}}, "ref_s");
    f.output("ref_s");
    builder.write(repository);
}

// features + 0.1 × noise_init + 0.01 × Σ noises_aux + mean(embedding).
void writeSampler(const fs::path& repository, const std::string& name, int t, int styleLength) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("noise_init", {"fp32", {1, 1, 256}}).input("noises_aux", {"fp32", {4, 1, 1, 256}});
    f.input("embedding", {"fp32", {1, t, 8}}).input("features", {"fp32", {1, 256}});
    f.op("reshape", {{"x", var("noise_init")}, {"shape", i32s({1, 256})}}, {"fp32", {1, 256}}, "first");
    f.op("reduce_sum", {{"x", var("noises_aux")}, {"axes", i32s({0})}, {"keep_dims", boolean(false)}},
         {"fp32", {1, 1, 256}}, "aux");
    f.op("reshape", {{"x", var("aux")}, {"shape", i32s({1, 256})}}, {"fp32", {1, 256}}, "later");
    f.op("reduce_mean", {{"x", var("embedding")}, {"axes", i32s({1, 2})}, {"keep_dims", boolean(false)}},
         {"fp32", {1}}, "context");
    f.op("mul", {{"x", var("first")}, {"y", f32(0.1)}}, {"fp32", {1, 256}}, "a");
    f.op("mul", {{"x", var("later")}, {"y", f32(0.01)}}, {"fp32", {1, 256}}, "b");
    f.op("add", {{"x", var("a")}, {"y", var("b")}}, {"fp32", {1, 256}}, "noise");
    f.op("add", {{"x", var("noise")}, {"y", var("features")}}, {"fp32", {1, 256}}, "styled");
    f.op("add", {{"x", var("styled")}, {"y", var("context")}}, {"fp32", {1, 256}}, "full");
    f.op("slice_by_size", {{"x", var("full")}, {"begin", i32s({0, 0})}, {"size", i32s({1, styleLength})}},
         {"fp32", {1, styleLength}}, "s_pred");
    f.output("s_pred");
    builder.write(repository);
}

// "d" = d_en token-major; "duration" = 40 in every column, each column a frame.
void writeDurationPredictor(const fs::path& repository, const TinyStyleTTS2Stages& stages) {
    ModelBuilder builder("duration_predictor_fp16");
    auto& f = builder.function("main");
    f.input("d_en", {"fp32", {1, 4, -1}}, channelsByTokens(4)).input("s", {"fp32", {1, 128}});
    f.input("text_mask", {"fp32", {1, -1}}, tokenRow);
    f.op("transpose", {{"x", var("d_en")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, -1, 4}}, "tokens_first");
    f.op("reduce_mean", {{"x", var("s")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1}},
         "style");
    f.op("add", {{"x", var("tokens_first")}, {"y", var("style")}}, {"fp32", {1, -1, 4}}, "d");
    f.op("mul", {{"x", var("text_mask")}, {"y", f32(0)}}, {"fp32", {1, -1}}, "zero");
    f.op("add", {{"x", var("zero")}, {"y", f32(40)}}, {"fp32", {1, -1}}, "sure");
    if (stages.flatDurationLogits) {
        f.op("identity", {{"x", var("sure")}}, {"fp32", {1, -1}}, "duration");
    } else {
        f.op("expand_dims", {{"x", var("sure")}, {"axes", i32s({2})}}, {"fp32", {1, -1, 1}}, "column");
        f.op("tile", {{"x", var("column")}, {"reps", i32s({1, 1, stages.framesPerToken})}},
             {"fp32", {1, -1, stages.framesPerToken}}, "duration");
    }
    f.output("d").output("duration");
    if (stages.thirdDurationOutput) f.output("zero");
    builder.write(repository);
}

// "F0_pred" = channel mean per frame, "N_pred" = half of it, "har_source" = it held 300 samples.
void writeF0nHarSource(const fs::path& repository) {
    ModelBuilder builder("fused_f0n_har_source");
    auto& f = builder.function("main");
    f.input("en", {"fp32", {1, 4, -1}}, channelsByTokens(4)).input("s", {"fp32", {1, 128}});
    f.op("reduce_mean", {{"x", var("en")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {1, -1}},
         "F0_pred");
    f.op("mul", {{"x", var("F0_pred")}, {"y", f32(0.5)}}, {"fp32", {1, -1}}, "N_pred");
    f.op("expand_dims", {{"x", var("F0_pred")}, {"axes", i32s({2})}}, {"fp32", {1, -1, 1}}, "column");
    f.op("tile", {{"x", var("column")}, {"reps", i32s({1, 1, 300})}}, {"fp32", {1, -1, 300}}, "held");
    f.op("reshape", {{"x", var("held")}, {"shape", i32s({1, 1, -1})}}, {"fp32", {1, 1, -1}}, "har_source");
    f.output("F0_pred").output("N_pred").output("har_source");
    builder.write(repository);
}

// asr's channel mean + f0 + mean(ref), each frame twice over `channels` rows.
void writeDecoderPre(const fs::path& repository, std::int64_t channels) {
    ModelBuilder builder("decoder_pre_fp16");
    auto& f = builder.function("main");
    f.input("asr", {"fp32", {1, 4, -1}}, channelsByTokens(4)).input("f0_pred", {"fp32", {1, -1}}, tokenRow);
    f.input("n_pred", {"fp32", {1, -1}}, tokenRow).input("ref", {"fp32", {1, 128}});
    f.op("reduce_mean", {{"x", var("asr")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1, -1}},
         "text");
    f.op("expand_dims", {{"x", var("f0_pred")}, {"axes", i32s({1})}}, {"fp32", {1, 1, -1}}, "pitch");
    f.op("add", {{"x", var("text")}, {"y", var("pitch")}}, {"fp32", {1, 1, -1}}, "frame");
    f.op("reduce_mean", {{"x", var("ref")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1}},
         "timbre");
    f.op("add", {{"x", var("frame")}, {"y", var("timbre")}}, {"fp32", {1, 1, -1}}, "conditioned");
    f.op("tile", {{"x", var("conditioned")}, {"reps", i32s({1, channels, 2})}}, {"fp32", {1, channels, -1}}, "x_pre");
    f.output("x_pre");
    builder.write(repository);
}

// tanh(channel mean held 150 samples per frame + 0.1 × the harmonic source).
void writeDecoderUpsample(const fs::path& repository, std::optional<int> samples) {
    ModelBuilder builder("decoder_upsample_fp16");
    auto& f = builder.function("main");
    f.input("x_pre", {"fp32", {1, 512, -1}}, channelsByTokens(512)).input("ref", {"fp32", {1, 128}});
    f.input("har_source", {"fp32", {1, 1, -1}}, {{1, 1}, {1, 1}, {1, -1}});
    if (samples) {
        f.op("reduce_mean", {{"x", var("x_pre")}, {"axes", i32s({1, 2})}, {"keep_dims", boolean(false)}},
             {"fp32", {1}}, "mean");
        f.op("expand_dims", {{"x", var("mean")}, {"axes", i32s({0})}}, {"fp32", {1, 1}}, "level");
        f.op("tile", {{"x", var("level")}, {"reps", i32s({1, *samples})}}, {"fp32", {1, *samples}}, "waveform");
    } else {
        f.op("reduce_mean", {{"x", var("x_pre")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}},
             {"fp32", {1, -1}}, "frames");
        f.op("expand_dims", {{"x", var("frames")}, {"axes", i32s({2})}}, {"fp32", {1, -1, 1}}, "column");
        f.op("tile", {{"x", var("column")}, {"reps", i32s({1, 1, 150})}}, {"fp32", {1, -1, 150}}, "held");
        f.op("reshape", {{"x", var("held")}, {"shape", i32s({1, -1})}}, {"fp32", {1, -1}}, "body");
        f.op("reshape", {{"x", var("har_source")}, {"shape", i32s({1, -1})}}, {"fp32", {1, -1}}, "harmonics");
        f.op("mul", {{"x", var("harmonics")}, {"y", f32(0.1)}}, {"fp32", {1, -1}}, "quiet");
        f.op("add", {{"x", var("body")}, {"y", var("quiet")}}, {"fp32", {1, -1}}, "sum");
        f.op("tanh", {{"x", var("sum")}}, {"fp32", {1, -1}}, "waveform");
    }
    f.output("waveform");
    builder.write(repository);
}

}  // namespace

void writeStyleTTS2Stages(const fs::path& repository, const TinyStyleTTS2Stages& stages) {
    writeTextEncoder(repository);
    writeBert(repository, "bert_fp16", 57, std::nullopt, 4);
    writeRefEncoder(repository);
    writeSampler(repository, "fused_diffusion_sampler_fp16", 57, stages.styleLength);
    writeDurationPredictor(repository, stages);
    writeF0nHarSource(repository);
    writeDecoderPre(repository, stages.decoderPreChannels);
    writeDecoderUpsample(repository, stages.waveformSamples);
}

void writeStyleTTS2Bucket(const fs::path& repository, int t, std::optional<int> encoderLength, int encoderChannels) {
    writeBert(repository, "bert_fp16_t" + std::to_string(t), t, encoderLength, encoderChannels);
    writeSampler(repository, "fused_diffusion_sampler_fp16_t" + std::to_string(t), t, 256);
}

}  // namespace kestrune::tts::testing
