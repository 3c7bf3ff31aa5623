#pragma once
// Whisper-shaped model folders of the engine's contract with random fp16 weights, at any
// width and depth (Whisper-base and large-v3-turbo in the engine's benchmarks, a narrow one
// in tests): the mel spectrogram (a strided DFT convolution, power, mel bands, log10), the
// audio encoder (two convolutions, positions, the layers, a final norm) and the text decoder
// (one step over the stacked caches, cross-attention from the encoder output every step, the
// vocabulary projection).
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/transformer_layers.hpp"
#include "test_support/ml/whisper_models.hpp"

namespace test_support::ml::whisper::shaped {

constexpr std::int64_t samples = 480000, bins = 201, melFrames = 3000, frames = 1500, S = 224;

struct WhisperShape {
    const char* name;
    std::int64_t mels, d, heads;
    int encoderLayers, decoderLayers;
    std::int64_t vocabulary;
    // Written compressed (compressedWeights below) rather than in fp16.
    bool compressed = false;
};
constexpr WhisperShape base{"base", 80, 512, 8, 6, 6, 51865};
constexpr WhisperShape largeV3Turbo{"large-v3-turbo", 128, 1280, 20, 32, 4, 51866};
// The turbo shape compressed as the application's download is: palettes with a table per
// group of 16 output channels, 6-bit for the products' weights, 4-bit for the vocabulary's
// embeddings (read by the gather and by the logits' product), the positions and the mel
// spectrogram's bases in fp16.
constexpr WhisperShape largeV3TurboCompressed{"large-v3-turbo-compressed", 128, 1280, 20, 32, 4, 51866, true};

inline int compressedWeights(const std::string& name, const TensorType&) {
    if (name == "token_embedding") return 4;
    if (name == "positions" || name == "position_embedding" || name == "dft" || name == "mel_filters") return 0;
    return 6;
}


// A short-time DFT as a strided convolution (400-sample frames every 160 samples), power,
// the mel bands as a 1 x 1 convolution, log10.
inline void writeMelSpectrogram(const std::filesystem::path& parent, const WhisperShape& shape) {
    const std::int64_t mels = shape.mels;
    ModelBuilder builder("MelSpectrogram");
    auto& f = builder.function("main");
    f.input("audio", {"fp32", {samples}});
    f.op("reshape", {{"x", var("audio")}, {"shape", i32s({1, 1, samples})}}, {"fp32", {1, 1, samples}}, "signal");
    std::vector<double> dft(size_t(2 * bins * 400));
    for (std::int64_t k = 0; k < bins; ++k) {
        for (std::int64_t n = 0; n < 400; ++n) {
            const double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(n) / 400.0);
            dft[size_t(k * 400 + n)] = window * std::cos(2 * M_PI * double(k * n) / 400.0);
            dft[size_t((bins + k) * 400 + n)] = -window * std::sin(2 * M_PI * double(k * n) / 400.0);
        }
    }
    const auto basis = f.weight("dft", {"fp16", {2 * bins, 1, 400}}, dft);
    f.op("conv",
         {{"x", var("signal")}, {"weight", var(basis)}, {"strides", i32s({160})}, {"pad_type", str("custom")},
          {"pad", i32s({200, 200})}},
         {"fp32", {1, 2 * bins, melFrames + 1}}, "spectrum");
    f.op("square", {{"x", var("spectrum")}}, {"fp32", {1, 2 * bins, melFrames + 1}}, "squares");
    f.op("slice_by_index", {{"x", var("squares")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, bins, melFrames})}},
         {"fp32", {1, bins, melFrames}}, "real");
    f.op("slice_by_index",
         {{"x", var("squares")}, {"begin", i32s({0, bins, 0})}, {"end", i32s({1, 2 * bins, melFrames})}},
         {"fp32", {1, bins, melFrames}}, "imaginary");
    f.op("add", {{"x", var("real")}, {"y", var("imaginary")}}, {"fp32", {1, bins, melFrames}}, "power");
    const auto filters = f.weight("mel_filters", {"fp16", {mels, bins, 1}},
                                  randomValues(size_t(mels * bins), 11, 0.05));
    f.op("conv", {{"x", var("power")}, {"weight", var(filters)}}, {"fp32", {1, mels, melFrames}}, "bands");
    f.op("abs", {{"x", var("bands")}}, {"fp32", {1, mels, melFrames}}, "magnitude");
    f.op("add", {{"x", var("magnitude")}, {"y", f32(1e-10)}}, {"fp32", {1, mels, melFrames}}, "floored");
    f.op("log", {{"x", var("floored")}}, {"fp32", {1, mels, melFrames}}, "natural");
    f.op("mul", {{"x", var("natural")}, {"y", f32(1.0 / std::log(10.0))}}, {"fp32", {1, mels, melFrames}}, "decimal");
    f.op("reshape", {{"x", var("decimal")}, {"shape", i32s({1, mels, 1, melFrames})}}, {"fp32", {1, mels, 1, melFrames}},
         "laid_out");
    f.op("cast", {{"x", var("laid_out")}, {"dtype", str("fp16")}}, {"fp16", {1, mels, 1, melFrames}},
         "melspectrogram_features");
    f.output("melspectrogram_features");
    builder.write(parent);
}

// Two convolutions (the second halving the frames), positions, the layers, a final norm.
inline void writeAudioEncoder(const std::filesystem::path& parent, const WhisperShape& shape) {
    const std::int64_t mels = shape.mels, d = shape.d;
    ModelBuilder builder("AudioEncoder");
    auto& f = builder.function("main");
    Names n;
    f.input("melspectrogram_features", half({1, mels, 1, melFrames}));
    f.op("reshape", {{"x", var("melspectrogram_features")}, {"shape", i32s({1, mels, melFrames})}},
         half({1, mels, melFrames}), "mel");
    const auto w1 = f.weight("conv1", half({d, mels, 3}), randomValues(size_t(d * mels * 3), 21, 0.05));
    f.op("conv", {{"x", var("mel")}, {"weight", var(w1)}, {"pad_type", str("custom")}, {"pad", i32s({1, 1})}},
         half({1, d, melFrames}), "stem1");
    f.op("gelu", {{"x", var("stem1")}, {"mode", str("EXACT")}}, half({1, d, melFrames}), "stem1_act");
    const auto w2 = f.weight("conv2", half({d, d, 3}), randomValues(size_t(d * d * 3), 22, 0.02));
    f.op("conv",
         {{"x", var("stem1_act")}, {"weight", var(w2)}, {"strides", i32s({2})}, {"pad_type", str("custom")},
          {"pad", i32s({1, 1})}},
         half({1, d, frames}), "stem2");
    f.op("gelu", {{"x", var("stem2")}, {"mode", str("EXACT")}}, half({1, d, frames}), "stem2_act");
    f.op("transpose", {{"x", var("stem2_act")}, {"perm", i32s({0, 2, 1})}}, half({1, frames, d}), "sequence");
    const auto positions = f.weight("positions", half({1, frames, d}), randomValues(size_t(frames * d), 23, 0.1));
    std::string x = f.op("add", {{"x", var("sequence")}, {"y", var(positions)}}, half({1, frames, d}), "positioned");
    for (int l = 0; l < shape.encoderLayers; ++l) x = encoderLayer(f, n, x, frames, d, shape.heads, uint32_t(100 * l));
    x = layerNorm(f, n, x, frames, d);
    f.op("transpose", {{"x", var(x)}, {"perm", i32s({0, 2, 1})}}, half({1, d, frames}), "channels");
    f.op("reshape", {{"x", var("channels")}, {"shape", i32s({1, d, 1, frames})}}, half({1, d, 1, frames}),
         "encoder_output_embeds");
    f.output("encoder_output_embeds");
    builder.write(parent);
}

// One step over the stacked caches [1, layers x d, 1, 224]: the new key and value go in at the
// update mask's position; cross-attention from the encoder output every step.
inline void writeTextDecoder(const std::filesystem::path& parent, const WhisperShape& shape) {
    const std::int64_t d = shape.d, V = shape.vocabulary, E = shape.decoderLayers * d;
    ModelBuilder builder("TextDecoder");
    auto& f = builder.function("main");
    Names n;
    whisper::decoderInputs(f, E, S, d, frames);
    const auto tokens = f.weight("token_embedding", half({V, d}), randomValues(size_t(V * d), 31, 0.1));
    const auto places = f.weight("position_embedding", half({S, d}), randomValues(size_t(S * d), 32, 0.1));
    f.op("gather", {{"x", var(tokens)}, {"indices", var("input_ids")}, {"axis", i32(0)}}, half({1, d}), "token");
    f.op("gather", {{"x", var(places)}, {"indices", var("cache_length")}, {"axis", i32(0)}}, half({1, d}), "place");
    f.op("add", {{"x", var("token")}, {"y", var("place")}}, half({1, d}), "embedded");
    std::string x = f.op("reshape", {{"x", var("embedded")}, {"shape", i32s({1, 1, d})}}, half({1, 1, d}), "x0");
    f.op("reshape", {{"x", var("encoder_output_embeds")}, {"shape", i32s({1, d, frames})}}, half({1, d, frames}),
         "encoder_channels");
    f.op("transpose", {{"x", var("encoder_channels")}, {"perm", i32s({0, 2, 1})}}, half({1, frames, d}), "encoded");
    f.op("cast", {{"x", var("kv_cache_update_mask")}, {"dtype", str("fp16")}}, half({1, S}), "update_h");
    f.op("reshape", {{"x", var("update_h")}, {"shape", i32s({1, S, 1})}}, half({1, S, 1}), "update");
    f.op("sub", {{"x", f16(1.0)}, {"y", var("update")}}, half({1, S, 1}), "keep");

    std::vector<std::string> newKeys, newValues;
    for (int l = 0; l < shape.decoderLayers; ++l) {
        const std::string L = std::to_string(l);
        const uint32_t seed = uint32_t(1000 * l);
        auto cache = [&](const char* input, const std::string& fresh) {
            auto slice = f.op("slice_by_index",
                              {{"x", var(input)}, {"begin", i32s({0, l * d, 0, 0})}, {"end", i32s({1, (l + 1) * d, 1, S})}},
                              half({1, d, 1, S}), n("slice"));
            auto flat = f.op("reshape", {{"x", var(slice)}, {"shape", i32s({1, d, S})}}, half({1, d, S}), n("flat"));
            auto rows = f.op("transpose", {{"x", var(flat)}, {"perm", i32s({0, 2, 1})}}, half({1, S, d}), n("rows"));
            auto kept = f.op("mul", {{"x", var(rows)}, {"y", var("keep")}}, half({1, S, d}), n("kept"));
            auto placed = f.op("mul", {{"x", var(fresh)}, {"y", var("update")}}, half({1, S, d}), n("placed"));
            return f.op("add", {{"x", var(kept)}, {"y", var(placed)}}, half({1, S, d}), n("cache"));
        };
        auto h = layerNorm(f, n, x, 1, d);
        auto q = linear(f, n, h, 1, d, d, seed + 1), k = linear(f, n, h, 1, d, d, seed + 2, false),
             v = linear(f, n, h, 1, d, d, seed + 3);
        auto a = attention(f, n, q, cache("key_cache", k), cache("value_cache", v), 1, S, d, shape.heads);
        auto r = f.op("add", {{"x", var(x)}, {"y", var(linear(f, n, a, 1, d, d, seed + 4))}}, half({1, 1, d}), n("res"));
        auto h2 = layerNorm(f, n, r, 1, d);
        auto q2 = linear(f, n, h2, 1, d, d, seed + 5);
        auto crossKeys = linear(f, n, "encoded", frames, d, d, seed + 6, false);
        auto crossValues = linear(f, n, "encoded", frames, d, d, seed + 7);
        auto c = attention(f, n, q2, crossKeys, crossValues, 1, frames, d, shape.heads);
        auto r2 = f.op("add", {{"x", var(r)}, {"y", var(linear(f, n, c, 1, d, d, seed + 8))}}, half({1, 1, d}), n("res"));
        auto h3 = layerNorm(f, n, r2, 1, d);
        auto g = f.op("gelu", {{"x", var(linear(f, n, h3, 1, d, 4 * d, seed + 9))}, {"mode", str("EXACT")}},
                      half({1, 1, 4 * d}), n("gelu"));
        x = f.op("add", {{"x", var(r2)}, {"y", var(linear(f, n, g, 1, 4 * d, d, seed + 10))}}, half({1, 1, d}), n("res"));
        newKeys.push_back(f.op("reshape", {{"x", var(k)}, {"shape", i32s({1, d, 1, 1})}}, half({1, d, 1, 1}), "k" + L));
        newValues.push_back(
            f.op("reshape", {{"x", var(v)}, {"shape", i32s({1, d, 1, 1})}}, half({1, d, 1, 1}), "v" + L));
    }
    f.op("concat", {{"values", list(newKeys)}, {"axis", i32(1)}}, half({1, E, 1, 1}), "key_cache_updates");
    f.op("concat", {{"values", list(newValues)}, {"axis", i32(1)}}, half({1, E, 1, 1}), "value_cache_updates");
    x = layerNorm(f, n, x, 1, d);
    f.op("linear", {{"x", var(x)}, {"weight", var(tokens)}}, half({1, 1, V}), "logits");
    f.output("logits").output("key_cache_updates").output("value_cache_updates");
    builder.write(parent);
}

}  // namespace test_support::ml::whisper::shaped
