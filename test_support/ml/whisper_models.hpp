#pragma once
// Tiny Whisper model folders in the compiled form, with the engine's feature names and
// layouts, for the engine's tests and benchmarks.
//
//   using namespace test_support::ml::whisper;
//   auto mel = writeMelSpectrogram(dir, {.windowSamples = 16, .melCount = 2});
//   auto decoder = writeCountingDecoder(dir, sizes, table);   // logits of step p = table row p
//
// The counting decoder finds its position p from the caches alone:
//   p = sum over s of key_cache[0,0,0,s] x (1 + padding[s] / 10000) x (1 - update[s])
// Every step writes 1 into channel 0 of its key slice, so after a correct loop (cache written
// at each step's position, masks moved one on) step t reads row t; a wrong cache write or mask
// move shows as a wrong row. Key channel c holds 1 + c; every value channel holds the step's
// input id; alignment weights of the step are p + frame index.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/ml/model_builder.hpp"

namespace test_support::ml::whisper {

struct MelSizes {
    int64_t windowSamples = 16;
    int64_t melCount = 2;  // frames = windowSamples / melCount
    bool package = false;  // written as <Name>.mlpackage instead of the compiled folder
};

// "audio" fp32 [windowSamples] -> "melspectrogram_features" fp16 [1, melCount, 1, frames]:
// the samples laid out row by row.
inline std::filesystem::path writeMelSpectrogram(const std::filesystem::path& parent, const MelSizes& sizes = {}) {
    const int64_t frames = sizes.windowSamples / sizes.melCount;
    ModelBuilder builder("MelSpectrogram");
    auto& f = builder.function("main");
    f.input("audio", {"fp32", {sizes.windowSamples}});
    f.op("reshape", {{"x", var("audio")}, {"shape", i32s({1, sizes.melCount, 1, frames})}},
         {"fp32", {1, sizes.melCount, 1, frames}}, "laid_out");
    f.op("cast", {{"x", var("laid_out")}, {"dtype", str("fp16")}}, {"fp16", {1, sizes.melCount, 1, frames}},
         "melspectrogram_features");
    f.output("melspectrogram_features");
    return sizes.package ? builder.writePackage(parent) : builder.write(parent);
}

// "melspectrogram_features" fp16 [1, melCount, 1, frames] -> "encoder_output_embeds" of the
// same shape, every value doubled (embedSize = melCount, sequenceLength = frames).
inline std::filesystem::path writeAudioEncoder(const std::filesystem::path& parent, const MelSizes& sizes = {}) {
    const int64_t frames = sizes.windowSamples / sizes.melCount;
    ModelBuilder builder("AudioEncoder");
    auto& f = builder.function("main");
    f.input("melspectrogram_features", {"fp16", {1, sizes.melCount, 1, frames}});
    f.op("mul", {{"x", var("melspectrogram_features")}, {"y", f16(2.0)}}, {"fp16", {1, sizes.melCount, 1, frames}},
         "encoder_output_embeds");
    f.output("encoder_output_embeds");
    return sizes.package ? builder.writePackage(parent) : builder.write(parent);
}

// The text decoder's seven inputs.
inline void decoderInputs(FunctionBuilder& f, int64_t E, int64_t S, int64_t encoderWidth, int64_t W) {
    f.input("input_ids", {"int32", {1}});
    f.input("cache_length", {"int32", {1}});
    f.input("key_cache", {"fp16", {1, E, 1, S}});
    f.input("value_cache", {"fp16", {1, E, 1, S}});
    f.input("kv_cache_update_mask", {"int32", {1, S}});
    f.input("encoder_output_embeds", {"fp16", {1, encoderWidth, 1, W}});
    f.input("decoder_key_padding_mask", {"fp16", {1, S}});
}

// The decoder's own position p from its inputs (formula above), as "position" (int32 [1]) and
// "position_f" (fp32 [1]). Needs the decoder's inputs declared.
inline void decoderPosition(FunctionBuilder& f, int64_t S) {
    // Position from the caches and masks, in fp32 so -10000 / 10000 is exactly -1.
    f.op("slice_by_index", {{"x", var("key_cache")}, {"begin", i32s({0, 0, 0, 0})}, {"end", i32s({1, 1, 1, S})}},
         {"fp16", {1, 1, 1, S}}, "key_channel0");
    f.op("cast", {{"x", var("key_channel0")}, {"dtype", str("fp32")}}, {"fp32", {1, 1, 1, S}}, "key_channel0_f");
    f.op("reshape", {{"x", var("key_channel0_f")}, {"shape", i32s({1, S})}}, {"fp32", {1, S}}, "written");
    f.op("cast", {{"x", var("decoder_key_padding_mask")}, {"dtype", str("fp32")}}, {"fp32", {1, S}}, "padding_f");
    f.op("real_div", {{"x", var("padding_f")}, {"y", f32(10000.0)}}, {"fp32", {1, S}}, "padding_scaled");
    f.op("add", {{"x", var("padding_scaled")}, {"y", f32(1.0)}}, {"fp32", {1, S}}, "attended");
    f.op("cast", {{"x", var("kv_cache_update_mask")}, {"dtype", str("fp32")}}, {"fp32", {1, S}}, "update_f");
    f.op("sub", {{"x", f32(1.0)}, {"y", var("update_f")}}, {"fp32", {1, S}}, "not_updated");
    f.op("mul", {{"x", var("written")}, {"y", var("attended")}}, {"fp32", {1, S}}, "counted_a");
    f.op("mul", {{"x", var("counted_a")}, {"y", var("not_updated")}}, {"fp32", {1, S}}, "counted");
    f.op("reduce_sum", {{"x", var("counted")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {1}},
         "position_f");
    f.op("add", {{"x", var("position_f")}, {"y", f32(0.5)}}, {"fp32", {1}}, "position_rounding");
    f.op("cast", {{"x", var("position_rounding")}, {"dtype", str("int32")}}, {"int32", {1}}, "position");
}

// "key_cache_updates": channel c holds 1 + c; "value_cache_updates": every channel holds the
// step's input id (fp16 [1, E, 1, 1] both).
inline void decoderCacheUpdates(FunctionBuilder& f, int64_t E) {
    std::vector<double> keyChannels(static_cast<size_t>(E));
    for (int64_t c = 0; c < E; ++c) keyChannels[c] = 1.0 + double(c);
    const auto keys = f.weight("key_slice", {"fp16", {1, E, 1, 1}}, keyChannels);
    f.op("identity", {{"x", var(keys)}}, {"fp16", {1, E, 1, 1}}, "key_cache_updates");
    f.op("cast", {{"x", var("input_ids")}, {"dtype", str("fp16")}}, {"fp16", {1}}, "input_id_h");
    f.op("reshape", {{"x", var("input_id_h")}, {"shape", i32s({1, 1, 1, 1})}}, {"fp16", {1, 1, 1, 1}}, "input_id_4d");
    const auto ones = f.weight("value_ones", {"fp16", {1, E, 1, 1}}, std::vector<double>(static_cast<size_t>(E), 1.0));
    f.op("mul", {{"x", var(ones)}, {"y", var("input_id_4d")}}, {"fp16", {1, E, 1, 1}}, "value_cache_updates");
}

struct DecoderSizes {
    int64_t embedDim = 8;          // E
    int64_t sequenceLength = 224;  // S
    int64_t windowSize = 1500;     // W, encoder frames
    int64_t encoderWidth = 2;      // width of the encoder embeddings
    int64_t vocabulary = 16;       // V
    bool alignmentWeights = true;  // whether "alignment_heads_weights" is an output
};

// The position-counting decoder above; `table` holds S rows of V logits, row-major.
inline std::filesystem::path writeCountingDecoder(const std::filesystem::path& parent, const DecoderSizes& sizes,
                                                  const std::vector<double>& table,
                                                  const std::string& name = "TextDecoder") {
    const int64_t E = sizes.embedDim, S = sizes.sequenceLength, W = sizes.windowSize, V = sizes.vocabulary;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    decoderInputs(f, E, S, sizes.encoderWidth, W);
    decoderPosition(f, S);

    const auto logitsTable = f.weight("logits_table", {"fp16", {S, V}}, table);
    f.op("gather", {{"x", var(logitsTable)}, {"indices", var("position")}, {"axis", i32(0)}}, {"fp16", {1, V}},
         "logits_row");
    f.op("reshape", {{"x", var("logits_row")}, {"shape", i32s({1, 1, V})}}, {"fp16", {1, 1, V}}, "logits");

    decoderCacheUpdates(f, E);
    f.output("logits");
    f.output("key_cache_updates");
    f.output("value_cache_updates");

    if (sizes.alignmentWeights) {
        std::vector<double> ramp(static_cast<size_t>(W));
        for (int64_t j = 0; j < W; ++j) ramp[j] = double(j);
        const auto frames = f.weight("frame_ramp", {"fp16", {1, W}}, ramp);
        f.op("cast", {{"x", var("position_f")}, {"dtype", str("fp16")}}, {"fp16", {1}}, "position_h");
        f.op("add", {{"x", var(frames)}, {"y", var("position_h")}}, {"fp16", {1, W}}, "alignment_heads_weights");
        f.output("alignment_heads_weights");
    }
    return builder.write(parent);
}

}  // namespace test_support::ml::whisper
