// A tiny Canary model set in the compiled form, with the recognizer's feature names and shapes:
//   preprocessor "audio_signal" [1, 240000], "audio_length" -> "processed" [1, 1, 188] (the mean
//                energy of each 1,250-sample block) and "processed_length" = "audio_length";
//   encoder      "features", "features_length" -> "encoder" [1, 1024, 188] (the energies
//                broadcast over every hidden unit), "encoder_length" = ceil(length / 1250);
//   decoder      "input_ids" [1, L] -> "decoder" [1, L, 1024]: the one-hot of each id mod 32;
//   projection   "hidden" [1, 1024] -> "logits" [1, 32]: token k gives k + 1, the chosen end
//                token gives the end id 3, and token 2 (whose successor is the end id) gives 0.
// With the default prompt (last id 13) and end token 19 every window decodes 14 ... 19.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/tests/vocabulary_file.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr::testing {

constexpr std::int64_t canaryTestVocabulary = 32;
constexpr std::int64_t canaryBlockSamples = 1250;

inline void writeCanaryPreprocessor(const std::filesystem::path& folder, bool asPackage = false) {
    using namespace test_support::ml;
    ModelBuilder builder("Preprocessor");
    auto& f = builder.function("main");
    f.input("audio_signal", {"fp32", {1, 240000}});
    f.input("audio_length", {"int32", {1}});
    f.op("slice_by_index", {{"x", var("audio_signal")}, {"begin", i32s({0, 0})}, {"end", i32s({1, 188 * 1250})}},
         {"fp32", {1, 188 * 1250}}, "covered");
    f.op("reshape", {{"x", var("covered")}, {"shape", i32s({1, 188, 1250})}}, {"fp32", {1, 188, 1250}}, "blocks");
    f.op("square", {{"x", var("blocks")}}, {"fp32", {1, 188, 1250}}, "squares");
    f.op("reduce_mean", {{"x", var("squares")}, {"axes", i32s({2})}, {"keep_dims", boolean(false)}}, {"fp32", {1, 188}},
         "energies");
    f.op("reshape", {{"x", var("energies")}, {"shape", i32s({1, 1, 188})}}, {"fp32", {1, 1, 188}}, "processed");
    f.op("mul", {{"x", var("audio_length")}, {"y", i32(1)}}, {"int32", {1}}, "processed_length");
    f.output("processed").output("processed_length");
    asPackage ? builder.writePackage(folder) : builder.write(folder);
}

inline void writeCanaryEncoder(const std::filesystem::path& folder, const std::string& name, bool asPackage = false) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("features", {"fp32", {1, 1, 188}});
    f.input("features_length", {"int32", {1}});
    const auto ones = f.weight("ones", {"fp32", {1, 1024, 1}}, std::vector<double>(1024, 1.0));
    f.op("mul", {{"x", var("features")}, {"y", var(ones)}}, {"fp32", {1, 1024, 188}}, "encoder");
    f.op("cast", {{"x", var("features_length")}, {"dtype", str("fp32")}}, {"fp32", {1}}, "length_f");
    f.op("real_div", {{"x", var("length_f")}, {"y", f32(1250.0)}}, {"fp32", {1}}, "frames_f");
    f.op("ceil", {{"x", var("frames_f")}}, {"fp32", {1}}, "frames_up");
    f.op("cast", {{"x", var("frames_up")}, {"dtype", str("int32")}}, {"int32", {1}}, "encoder_length");
    f.output("encoder").output("encoder_length");
    asPackage ? builder.writePackage(folder) : builder.write(folder);
}

inline void writeCanaryDecoder(const std::filesystem::path& folder, const std::string& name, std::int64_t length) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("input_ids", {"int32", {1, length}});
    f.input("decoder_mask", {"fp32", {1, length}});
    f.input("encoder_embeddings", {"fp32", {1, 188, 1024}});
    f.input("encoder_mask", {"fp32", {1, 188}});
    std::vector<double> table(std::size_t(canaryTestVocabulary * 1024), 0.0);
    for (std::int64_t k = 0; k < canaryTestVocabulary; ++k) table[std::size_t(k * 1024 + k)] = 1.0;
    const auto embedding = f.weight("embedding", {"fp32", {canaryTestVocabulary, 1024}}, table);
    f.op("mod", {{"x", var("input_ids")}, {"y", i32(canaryTestVocabulary)}}, {"int32", {1, length}}, "rows");
    f.op("gather", {{"x", var(embedding)}, {"indices", var("rows")}, {"axis", i32(0)}}, {"fp32", {1, length, 1024}},
         "decoder");
    f.output("decoder");
    builder.write(folder);
}

// No end token: decoding runs to the end of the sequence.
inline void writeCanaryProjection(const std::filesystem::path& folder, std::optional<std::int64_t> endAfter) {
    using namespace test_support::ml;
    ModelBuilder builder("Projection");
    auto& f = builder.function("main");
    f.input("hidden", {"fp32", {1, 1024}});
    std::vector<double> weight(std::size_t(canaryTestVocabulary * 1024), 0.0);
    for (std::int64_t k = 0; k + 1 < canaryTestVocabulary; ++k)
        if (k != 2 && k != endAfter) weight[std::size_t((k + 1) * 1024 + k)] = 1.0;
    if (endAfter) weight[std::size_t(3 * 1024 + *endAfter)] = 1.0;
    const auto w = f.weight("weight", {"fp32", {canaryTestVocabulary, 1024}}, weight);
    f.op("linear", {{"x", var("hidden")}, {"weight", var(w)}}, {"fp32", {1, canaryTestVocabulary}}, "logits");
    f.output("logits");
    builder.write(folder);
}

inline void writeCanaryVocabulary(const std::filesystem::path& folder) {
    writeIdVocabulary(folder, 14, {"\u2581Hello", ",", "\u2581world", "<|en|>", "\u2581again", "."});
}

// A complete int8 set (plus the fp16 names when asked) decoding "Hello, world again.".
inline void writeCanaryModels(const std::filesystem::path& folder, std::int64_t decoderLength = 128,
                              std::optional<std::int64_t> endAfter = 19) {
    std::filesystem::create_directories(folder);
    writeCanaryPreprocessor(folder);
    writeCanaryEncoder(folder, "EncoderInt8");
    writeCanaryDecoder(folder, "DecoderInt8", decoderLength);
    writeCanaryProjection(folder, endAfter);
    writeCanaryVocabulary(folder);
}

}  // namespace kestrune::asr::testing
