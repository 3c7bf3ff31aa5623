// A tiny Cohere model set in the compiled form, with the pipeline's feature names and shapes:
//   encoder  "input_features" [1, 128, 3500], "feature_length" -> "hidden_states" [1, 438, 16]
//            (means of eight frames of the first 16 bins);
//   decoder  "input_id" -> "logits" [1, 1, 32]: the fed id mod 32 gives the next id (2 gives
//            nothing, so 0 wins); every cache comes back with the step's slot (position) raised by
//            one, and once the first key cache holds `endAtCount` raised slots the end id 3 wins.
// Fed the English prompt (last id 13) with caches passed back, a window decodes 14 ... 19 and
// ends at the 16th run; a decoder whose caches were not passed back would never end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/tests/vocabulary_file.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr::testing {

constexpr std::int64_t cohereTestVocabulary = 32;

inline void writeCohereEncoder(const std::filesystem::path& folder) {
    using namespace test_support::ml;
    ModelBuilder builder("cohere_encoder");
    auto& f = builder.function("main");
    f.input("input_features", {"fp32", {1, 128, 3500}});
    f.input("feature_length", {"int32", {1}});
    f.op("pad", {{"x", var("input_features")}, {"pad", i32s({0, 0, 0, 0, 0, 4})}, {"mode", str("constant")},
                 {"constant_val", f32(0.0)}},
         {"fp32", {1, 128, 3504}}, "padded");
    f.op("reshape", {{"x", var("padded")}, {"shape", i32s({1, 128, 438, 8})}}, {"fp32", {1, 128, 438, 8}}, "groups");
    f.op("reduce_mean", {{"x", var("groups")}, {"axes", i32s({3})}, {"keep_dims", boolean(false)}},
         {"fp32", {1, 128, 438}}, "frames");
    f.op("transpose", {{"x", var("frames")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, 438, 128}}, "frame_major");
    f.op("slice_by_index", {{"x", var("frame_major")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, 438, 16})}},
         {"fp32", {1, 438, 16}}, "hidden_states");
    f.output("hidden_states");
    builder.write(folder);
}

// `cacheInputs` false leaves the caches out (a decoder that keeps its cache as state).
inline void writeCohereDecoder(const std::filesystem::path& folder, const std::string& name, bool growingMask,
                               std::optional<std::int64_t> endAtCount = 16, bool cacheInputs = true) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    const std::vector<std::int64_t> cacheShape = {1, 8, 108, 128};
    f.input("input_id", {"int32", {1, 1}});
    f.input("position_id", {"int32", {1, 1}});
    f.input("encoder_hidden_states", {"fp32", {1, 438, 16}});
    f.input("cross_attention_mask", {"fp16", {1, 1, 1, 438}});
    if (growingMask)
        f.input("attention_mask", {"fp16", {1, 1, 1, -1}}, {{1, 1}, {1, 1}, {1, 1}, {1, 108}});
    else
        f.input("attention_mask", {"fp16", {1, 1, 1, 108}});
    std::vector<double> transitions(std::size_t(cohereTestVocabulary * cohereTestVocabulary), 0.0);
    for (std::int64_t k = 0; k + 1 < cohereTestVocabulary; ++k)
        if (k != 2) transitions[std::size_t(k * cohereTestVocabulary + k + 1)] = 1.0;
    const auto table = f.weight("transitions", {"fp32", {cohereTestVocabulary, cohereTestVocabulary}}, transitions);
    f.op("mod", {{"x", var("input_id")}, {"y", i32(cohereTestVocabulary)}}, {"int32", {1, 1}}, "row");
    f.op("gather", {{"x", var(table)}, {"indices", var("row")}, {"axis", i32(0)}},
         {"fp32", {1, 1, cohereTestVocabulary}}, "next_scores");
    if (!cacheInputs) {
        f.op("mul", {{"x", var("next_scores")}, {"y", f32(1.0)}}, {"fp32", {1, 1, cohereTestVocabulary}}, "logits");
        f.output("logits");
        builder.write(folder);
        return;
    }
    f.ops("one_hot", {{"indices", var("position_id")}, {"one_hot_vector_size", i32(108)}, {"axis", i32(-1)},
                      {"on_value", f32(1.0)}, {"off_value", f32(0.0)}},
          {{"slot_f32", {"fp32", {1, 1, 108}}}});
    f.op("cast", {{"x", var("slot_f32")}, {"dtype", str("fp16")}}, {"fp16", {1, 1, 108}}, "slot_f16");
    f.op("reshape", {{"x", var("slot_f16")}, {"shape", i32s({1, 1, 108, 1})}}, {"fp16", {1, 1, 108, 1}}, "slot");
    for (int layer = 0; layer < 8; ++layer) {
        for (const char* kind : {"k", "v"}) {
            const std::string cache = std::string(kind) + "_cache_" + std::to_string(layer);
            f.input(cache, {"fp16", cacheShape});
            f.op("add", {{"x", var(cache)}, {"y", var("slot")}}, {"fp16", cacheShape}, cache + "_out");
        }
    }
    if (endAtCount) {
        f.op("slice_by_index", {{"x", var("k_cache_0_out")}, {"begin", i32s({0, 0, 0, 0})}, {"end", i32s({1, 1, 108, 1})}},
             {"fp16", {1, 1, 108, 1}}, "slots");
        f.op("reduce_sum", {{"x", var("slots")}, {"axes", i32s({0, 1, 2, 3})}, {"keep_dims", boolean(false)}},
             {"fp16", {}}, "count_f16");
        f.op("cast", {{"x", var("count_f16")}, {"dtype", str("fp32")}}, {"fp32", {}}, "count");
        f.op("greater_equal", {{"x", var("count")}, {"y", f32(double(*endAtCount))}}, {"bool", {}}, "done");
        f.op("cast", {{"x", var("done")}, {"dtype", str("fp32")}}, {"fp32", {}}, "done_f");
        std::vector<double> endRow(std::size_t(cohereTestVocabulary), 0.0);
        endRow[3] = 10.0;
        const auto end = f.weight("end_row", {"fp32", {1, 1, cohereTestVocabulary}}, endRow);
        f.op("mul", {{"x", var(end)}, {"y", var("done_f")}}, {"fp32", {1, 1, cohereTestVocabulary}}, "end_scores");
        f.op("add", {{"x", var("next_scores")}, {"y", var("end_scores")}}, {"fp32", {1, 1, cohereTestVocabulary}},
             "logits");
    } else {
        f.op("mul", {{"x", var("next_scores")}, {"y", f32(1.0)}}, {"fp32", {1, 1, cohereTestVocabulary}}, "logits");
    }
    f.output("logits");
    for (int layer = 0; layer < 8; ++layer)
        for (const char* kind : {"k", "v"}) f.output(std::string(kind) + "_cache_" + std::to_string(layer) + "_out");
    builder.write(folder);
}

inline void writeCohereVocabulary(const std::filesystem::path& folder) {
    writeIdVocabulary(folder, 14, {"\u2581Hello", ",", "\u2581world", "<|x|>", "\u2581again", "."});
}

// Encoder, the v2 decoder and the vocabulary in one folder; the set reads "Hello, world again.".
inline void writeCohereModels(const std::filesystem::path& folder, std::optional<std::int64_t> endAtCount = 16) {
    std::filesystem::create_directories(folder);
    writeCohereEncoder(folder);
    writeCohereDecoder(folder, "cohere_decoder_cache_external_v2", false, endAtCount);
    writeCohereVocabulary(folder);
}

}  // namespace kestrune::asr::testing
