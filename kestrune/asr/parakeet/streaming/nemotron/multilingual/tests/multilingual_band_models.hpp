// Tiny multilingual streaming model folders in the real format (metadata.json, tokenizer.json and
// model folders written by the runtime's test builder), and audio that they transcribe.
//
// Sixteen mel bands stand for sixteen tokens: a tone at the centre of band k is token k (ids 0
// and 1 are the language tags "<en>" and "<de>"), silence is the blank (16). Default chunk
// geometry: 112 mel frames a chunk, 9 cached, 14 encoder frames of 8 mel frames each.
//   encoder   "mel" [1, 16, 121] -> "encoded" [1, 17, 14]: per frame a near one-hot of the hottest
//             band (softmax of 2 x mean log-mel, a constant -8 for silence in channel 16);
//             "encoder_proj" [1, 14, 640] the same, frame-major, zero-padded; caches passed on
//             with a counter added ("cache_channel_out" + 1, "cache_len_out" + 1).
//   step      the fed token's one-hot d; logits = 10 x (e - d) per token, 5 for the blank, so a run
//             of frames in band k emits k once, and a second run of k after silence emits nothing.
//   decoder   "decoder_out" [1, 640, 1] = d, "h_out" = "h_in" + 1 (counts steps), "c_out" = "c_in".
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/shared/audio_mel_spectrogram.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr::testing {

namespace band {

using namespace test_support::ml;

constexpr std::int64_t bands = 16;
constexpr std::int64_t blank = 16;
constexpr std::int64_t encoderDim = 17;
constexpr std::int64_t frames = 14;          // encoder frames a chunk
constexpr std::int64_t totalMel = 121;
constexpr std::int64_t cached = 9;
constexpr std::int64_t width = 640;          // projection and decoder width
constexpr std::int64_t frameSamples = 1280;
constexpr std::int64_t chunkSamples = 17920;

inline const std::vector<std::string>& pieces() {
    static const std::vector<std::string> all = {
        "<en>",     "<de>",      "\u2581hel", "lo",      "\u2581world", ".",        "\u2581hallo", "\u2581welt",
        "\u2581ku", "\u2581k",   "b",         "be",      "ber",         "\u2581and", "s",           "\u2581"};
    return all;
}

enum class Step { argmax, noEncProj, fused, bare };

struct Options {
    std::set<Step> steps{Step::fused};
    bool decoder = false;         // bare decoder without joint (forced prefix, speculative decode)
    bool joint = false;
    std::optional<std::int64_t> batchedK = std::nullopt;
    bool packages = false;        // .mlpackage instead of .mlmodelc
    bool statefulEncoder = false;
    bool encoderProj = true;
    bool noEncProjWithoutHOut = false;
    bool jointWithoutLogits = false;
    bool flatDecoderOut = false;    // "decoder_out" [1, 640] instead of [1, 640, 1]
    bool batchedWithoutLogits = false;
    bool neverBlank = false;        // the fused step model's blank scores -1000
    bool misshapenCacheOut = false; // "cache_channel_out" [1, 2, 3, 5], refused when fed back
    bool metadata = true;
    bool tokenizer = true;
    nlohmann::json metadataOverrides = nlohmann::json::object();
    // The encoder's cache tensors (the real ones are [1, 24, 56, 1024] and [1, 24, 1024, 8]).
    std::vector<std::int64_t> cacheChannelShape{1, 2, 3, 4};
    std::vector<std::int64_t> cacheTimeShape{1, 2, 4, 3};
    std::int64_t projectionWidth = width;  // of "encoder_proj"
    std::int64_t projectionFrames = frames;  // of "encoder_proj", the first ones of "encoded"
};

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline void save(const ModelBuilder& builder, const std::filesystem::path& folder, bool package) {
    if (package)
        builder.writePackage(folder);
    else
        builder.write(folder);
}

inline std::vector<double> classIds() {
    std::vector<double> ids;
    for (std::int64_t k = 0; k < bands; ++k) ids.push_back(double(k));
    return ids;
}

// "token" [1, 1] -> "<prefix>d" [1, 16], the fed token's one-hot (zeros for the blank).
inline std::string oneHot(FunctionBuilder& f, const std::string& prefix) {
    const auto ids = f.constant(prefix + "ids", {"int32", {1, bands}}, classIds());
    f.op("equal", {{"x", var("token")}, {"y", var(ids)}}, {"bool", {1, bands}}, prefix + "is");
    return f.op("cast", {{"x", var(prefix + "is")}, {"dtype", str("fp32")}}, {"fp32", {1, bands}}, prefix + "d");
}

// logits [1, 17] = 10 x (evidence - fed) per token, then a blank of 5.
inline std::string stepLogits(FunctionBuilder& f, const std::string& evidence, const std::string& fed,
                              const std::string& prefix, double blankScoreValue = 5.0) {
    f.op("sub", {{"x", var(evidence)}, {"y", var(fed)}}, {"fp32", {1, bands}}, prefix + "diff");
    f.op("mul", {{"x", var(prefix + "diff")}, {"y", f32(10.0)}}, {"fp32", {1, bands}}, prefix + "scores");
    const auto blankScore = f.constant(prefix + "blank", {"fp32", {1, 1}}, {blankScoreValue});
    return f.op("concat",
                {{"values", list({prefix + "scores", blankScore})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
                {"fp32", {1, bands + 1}}, prefix + "flat_logits");
}

// The first 16 channels of a [1, C, 1] frame as [1, 16].
inline std::string channels(FunctionBuilder& f, const std::string& input, const std::string& prefix) {
    f.op("slice_by_index", {{"x", var(input)}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, bands, 1})}},
         {"fp32", {1, bands, 1}}, prefix + "slice");
    return f.op("reshape", {{"x", var(prefix + "slice")}, {"shape", i32s({1, bands})}}, {"fp32", {1, bands}},
                prefix + "evidence");
}

inline void stateInputs(FunctionBuilder& f) {
    f.input("token", {"int32", {1, 1}});
    f.input("token_length", {"int32", {1}});
    f.input("h_in", {"fp32", {2, 1, width}});
    f.input("c_in", {"fp32", {2, 1, width}});
}

inline void stateOutputs(FunctionBuilder& f, bool withH = true) {
    if (withH) f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", {2, 1, width}}, "h_out");
    f.op("mul", {{"x", var("c_in")}, {"y", f32(1.0)}}, {"fp32", {2, 1, width}}, "c_out");
}

inline void writeEncoder(const std::filesystem::path& folder, const Options& options) {
    ModelBuilder builder("encoder");
    auto& f = builder.function("main");
    f.input("mel", {"fp32", {1, bands, totalMel}});
    f.input("mel_length", {"int32", {1}});
    if (!options.statefulEncoder) {
        f.input("cache_channel", {"fp32", options.cacheChannelShape});
        f.input("cache_time", {"fp32", options.cacheTimeShape});
    } else {
        f.state("encoder_cache", {"fp16", {1, 4}});
    }
    f.input("cache_len", {"int32", {1}});
    f.input("prompt_id", {"int32", {1}});
    f.op("slice_by_index", {{"x", var("mel")}, {"begin", i32s({0, 0, cached})}, {"end", i32s({1, bands, totalMel})}},
         {"fp32", {1, bands, totalMel - cached}}, "chunk_mel");
    f.op("reshape", {{"x", var("chunk_mel")}, {"shape", i32s({1, bands, frames, 8})}}, {"fp32", {1, bands, frames, 8}},
         "grouped");
    f.op("reduce_mean", {{"x", var("grouped")}, {"axes", i32s({3})}, {"keep_dims", boolean(false)}},
         {"fp32", {1, bands, frames}}, "frame_mel");
    const auto silence = f.constant("silence", {"fp32", {1, 1, frames}}, std::vector<double>(frames, -8.0));
    f.op("concat", {{"values", list({"frame_mel", silence})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"fp32", {1, encoderDim, frames}}, "scores");
    f.op("mul", {{"x", var("scores")}, {"y", f32(2.0)}}, {"fp32", {1, encoderDim, frames}}, "scaled");
    f.op("softmax", {{"x", var("scaled")}, {"axis", i32(1)}}, {"fp32", {1, encoderDim, frames}}, "encoded");
    f.output("encoded");
    if (options.encoderProj) {
        f.op("transpose", {{"x", var("encoded")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, frames, encoderDim}},
             "frame_major");
        f.op("slice_by_index", {{"x", var("frame_major")}, {"begin", i32s({0, 0, 0})},
                                {"end", i32s({1, options.projectionFrames, encoderDim})}},
             {"fp32", {1, options.projectionFrames, encoderDim}}, "projected_frames");
        f.op("pad", {{"x", var("projected_frames")}, {"pad", i32s({0, 0, 0, 0, 0, options.projectionWidth - encoderDim})},
                     {"mode", str("constant")}, {"constant_val", f32(0.0)}},
             {"fp32", {1, options.projectionFrames, options.projectionWidth}}, "encoder_proj");
        f.output("encoder_proj");
    }
    if (!options.statefulEncoder) {
        if (options.misshapenCacheOut)
            f.op("pad", {{"x", var("cache_channel")}, {"pad", i32s({0, 0, 0, 0, 0, 0, 0, 1})}, {"mode", str("constant")},
                         {"constant_val", f32(0.0)}},
                 {"fp32", {1, 2, 3, 5}}, "cache_channel_out");
        else
            f.op("add", {{"x", var("cache_channel")}, {"y", f32(1.0)}}, {"fp32", options.cacheChannelShape},
                 "cache_channel_out");
        f.op("mul", {{"x", var("cache_time")}, {"y", f32(1.0)}}, {"fp32", options.cacheTimeShape}, "cache_time_out");
        f.output("cache_channel_out").output("cache_time_out");
    } else {
        f.op("read_state", {{"input", var("encoder_cache")}}, {"fp16", {1, 4}}, "old_cache");
        f.op("add", {{"x", var("old_cache")}, {"y", f16(1.0)}}, {"fp16", {1, 4}}, "new_cache");
        f.ops("write_state", {{"data", var("new_cache")}, {"input", var("encoder_cache")}}, {});
    }
    f.op("add", {{"x", var("cache_len")}, {"y", i32(1)}}, {"int32", {1}}, "cache_len_out");
    f.output("cache_len_out");
    save(builder, folder, options.packages);
}

inline void writeDecoder(const std::filesystem::path& folder, const Options& options) {
    ModelBuilder builder("decoder");
    auto& f = builder.function("main");
    stateInputs(f);
    const auto d = oneHot(f, "");
    f.op("reshape", {{"x", var(d)}, {"shape", i32s({1, bands, 1})}}, {"fp32", {1, bands, 1}}, "d3");
    f.op("pad", {{"x", var("d3")}, {"pad", i32s({0, 0, 0, width - bands, 0, 0})}, {"mode", str("constant")},
                 {"constant_val", f32(0.0)}},
         {"fp32", {1, width, 1}}, options.flatDecoderOut ? "padded" : "decoder_out");
    if (options.flatDecoderOut)
        f.op("reshape", {{"x", var("padded")}, {"shape", i32s({1, width})}}, {"fp32", {1, width}}, "decoder_out");
    stateOutputs(f);
    f.output("decoder_out").output("h_out").output("c_out");
    save(builder, folder, options.packages);
}

inline void writeJoint(const std::filesystem::path& folder, const Options& options) {
    ModelBuilder builder("joint");
    auto& f = builder.function("main");
    f.input("encoder", {"fp32", {1, encoderDim, 1}});
    f.input("decoder", {"fp32", {1, width, 1}});
    const auto e = channels(f, "encoder", "e_");
    const auto d = channels(f, "decoder", "d_");
    const auto flat = stepLogits(f, e, d, "");
    f.op("reshape", {{"x", var(flat)}, {"shape", i32s({1, 1, 1, bands + 1})}}, {"fp32", {1, 1, 1, bands + 1}},
         options.jointWithoutLogits ? "scores_out" : "logits");
    f.output(options.jointWithoutLogits ? "scores_out" : "logits");
    save(builder, folder, options.packages);
}

// The fused step models: decoder_joint (B1), decoder_joint_argmax (B2), decoder_joint_noencproj (B3+B1).
inline void writeFusedStep(const std::filesystem::path& folder, Step step, const Options& options) {
    const char* name = step == Step::argmax ? "decoder_joint_argmax"
                       : step == Step::noEncProj ? "decoder_joint_noencproj"
                                                 : "decoder_joint";
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    stateInputs(f);
    std::string evidence;
    if (step == Step::noEncProj) {
        f.input("encoder_proj", {"fp32", {1, 1, width}});
        f.op("slice_by_index", {{"x", var("encoder_proj")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, 1, bands})}},
             {"fp32", {1, 1, bands}}, "proj_slice");
        evidence = f.op("reshape", {{"x", var("proj_slice")}, {"shape", i32s({1, bands})}}, {"fp32", {1, bands}},
                        "proj_evidence");
    } else {
        f.input("encoder", {"fp32", {1, encoderDim, 1}});
        evidence = channels(f, "encoder", "e_");
    }
    const auto d = oneHot(f, "");
    const auto flat = stepLogits(f, evidence, d, "", options.neverBlank ? -1000.0 : 5.0);
    const bool withH = !(step == Step::noEncProj && options.noEncProjWithoutHOut);
    stateOutputs(f, withH);
    if (step == Step::argmax) {
        f.op("reduce_argmax", {{"x", var(flat)}, {"axis", i32(1)}, {"keep_dims", boolean(true)}}, {"int32", {1, 1}},
             "best");
        f.op("reshape", {{"x", var("best")}, {"shape", i32s({1, 1, 1})}}, {"int32", {1, 1, 1}}, "token_id");
        f.output("token_id");
    } else {
        f.op("reshape", {{"x", var(flat)}, {"shape", i32s({1, 1, 1, bands + 1})}}, {"fp32", {1, 1, 1, bands + 1}},
             "logits");
        f.output("logits");
    }
    if (withH) f.output("h_out");
    f.output("c_out");
    save(builder, folder, options.packages);
}

// "encoder_proj" [1, K, 640], "decoder" [1, 640, 1] -> "logits" [1, K, 1, 17].
inline void writeBatchedJoint(const std::filesystem::path& folder, std::int64_t k, const Options& options) {
    ModelBuilder builder("joint_noencproj_batched");
    auto& f = builder.function("main");
    f.input("encoder_proj", {"fp32", {1, k, width}});
    f.input("decoder", {"fp32", {1, width, 1}});
    f.op("slice_by_index", {{"x", var("encoder_proj")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, k, bands})}},
         {"fp32", {1, k, bands}}, "evidence");
    const auto d = channels(f, "decoder", "d_");
    f.op("reshape", {{"x", var(d)}, {"shape", i32s({1, 1, bands})}}, {"fp32", {1, 1, bands}}, "fed");
    f.op("sub", {{"x", var("evidence")}, {"y", var("fed")}}, {"fp32", {1, k, bands}}, "diff");
    f.op("mul", {{"x", var("diff")}, {"y", f32(10.0)}}, {"fp32", {1, k, bands}}, "scores");
    const auto blankScores = f.constant("blank_scores", {"fp32", {1, k, 1}}, std::vector<double>(std::size_t(k), 5.0));
    f.op("concat", {{"values", list({"scores", blankScores})}, {"axis", i32(2)}, {"interleave", boolean(false)}},
         {"fp32", {1, k, bands + 1}}, "rows");
    const char* out = options.batchedWithoutLogits ? "batched_scores" : "logits";
    f.op("reshape", {{"x", var("rows")}, {"shape", i32s({1, k, 1, bands + 1})}}, {"fp32", {1, k, 1, bands + 1}}, out);
    f.output(out);
    save(builder, folder, options.packages);
}

inline nlohmann::json metadata() {
    return {{"chunk_mel_frames", 112},
            {"mel_features", bands},
            {"vocab_size", bands},
            {"blank_idx", blank},
            {"encoder_dim", encoderDim},
            {"decoder_hidden", width},
            {"decoder_layers", 2},
            {"cache_channel_shape", {1, 2, 3, 4}},
            {"cache_time_shape", {1, 2, 4, 3}},
            {"num_prompts", 128},
            {"default_prompt_id", 101},
            {"prompt_dictionary", {{"en", 1}, {"de", 2}, {"auto", 101}}},
            {"lang_tag_token_ids", {0, 1}}};
}

inline void writeTokenizer(const std::filesystem::path& folder) {
    nlohmann::json vocab = nlohmann::json::object();
    for (std::size_t id = 0; id < pieces().size(); ++id) vocab[std::to_string(id)] = pieces()[id];
    writeText(folder / "tokenizer.json", vocab.dump());
}

// Writes the folder (created when missing) and returns it.
inline std::filesystem::path writeModels(const std::filesystem::path& folder, const Options& options = {}) {
    std::filesystem::create_directories(folder);
    if (options.metadata) {
        nlohmann::json meta = metadata();
        meta["cache_channel_shape"] = options.cacheChannelShape;
        meta["cache_time_shape"] = options.cacheTimeShape;
        for (const auto& [key, value] : options.metadataOverrides.items()) meta[key] = value;
        writeText(folder / "metadata.json", meta.dump());
    }
    if (options.tokenizer) writeTokenizer(folder);
    writeEncoder(folder, options);
    const bool bare = options.steps.contains(Step::bare);
    if (bare || options.decoder) writeDecoder(folder, options);
    if (bare || options.joint) writeJoint(folder, options);
    for (const Step step : {Step::argmax, Step::noEncProj, Step::fused})
        if (options.steps.contains(step)) writeFusedStep(folder, step, options);
    if (options.batchedK) writeBatchedJoint(folder, *options.batchedK, options);
    return folder;
}

// The frequency whose FFT bin weighs most in band k: a tone there is heard as token k.
inline double bandFrequency(std::int64_t k) {
    static const auto filterbank = AudioMelSpectrogram::createMelFilterbank(512, bands, 16000, 0, 8000);
    const auto& row = filterbank[std::size_t(k)];
    std::size_t best = 0;
    for (std::size_t bin = 0; bin < row.size(); ++bin)
        if (row[bin] > row[best]) best = bin;
    return double(best) * 16000.0 / 512.0;
}

// One part of a script: a token's tone, or silence (no token), for a number of encoder frames.
struct Sound {
    std::optional<std::int64_t> token;
    std::int64_t frames = 4;
};

inline std::vector<float> speak(const std::vector<Sound>& script, double amplitude = 0.5) {
    std::vector<float> samples;
    for (const auto& sound : script) {
        const std::int64_t count = sound.frames * frameSamples;
        for (std::int64_t i = 0; i < count; ++i) {
            const double t = double(samples.size()) / 16000.0;
            samples.push_back(sound.token ? float(amplitude * std::sin(2.0 * std::numbers::pi * bandFrequency(*sound.token) * t))
                                          : 0.0f);
        }
    }
    return samples;
}

}  // namespace band

}  // namespace kestrune::asr::testing
