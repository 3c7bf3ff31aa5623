// A tiny Paraformer model set in the compiled form, with the recognizer's feature names and shapes:
//   preprocessor "waveform" [1, N] (N a multiple of 960) -> "features" [1, N / 960, 560]: each
//                block's mean magnitude over 32768 (its "energy"), in every column;
//   encoder      "speech" [1, B, 560] for B from 128 to 1,800, "speech_lengths" -> "enc_out"
//                [1, B, 512] (the first 512 columns);
//   CIF weights  "enc_out" -> "alphas" [1, B]: 0.5 for frames with energy above 0.25, else 0, so
//                two loud frames make one token;
//   decoder      "enc", "elen", "ac" [1, 128, 512], "tn" -> "logits" [1, 128, 16]: the token of an
//                embedding is 3 + floor(10 x its energy).
// Frames of energy 0.35, 0.55, 0.75 and 0.85 spell the ids 6, 8, 10 and 11.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/file_io.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr::testing {

constexpr std::int64_t paraformerBlock = 960;

// `width`: values a feature frame (560 in the real set).
inline void writeParaformerPreprocessor(const std::filesystem::path& folder,
                                        const std::string& name = "ParaformerPreprocessor", std::int64_t width = 560) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("waveform", {"fp32", {1, -1}}, {{1, 1}, {paraformerBlock, -1}});
    f.op("reshape", {{"x", var("waveform")}, {"shape", i32s({1, -1, paraformerBlock})}}, {"fp32", {1, -1, paraformerBlock}},
         "blocks");
    f.op("abs", {{"x", var("blocks")}}, {"fp32", {1, -1, paraformerBlock}}, "magnitudes");
    f.op("reduce_mean", {{"x", var("magnitudes")}, {"axes", i32s({2})}, {"keep_dims", boolean(true)}}, {"fp32", {1, -1, 1}},
         "mean");
    f.op("mul", {{"x", var("mean")}, {"y", f32(1.0 / 32768.0)}}, {"fp32", {1, -1, 1}}, "energy");
    const auto ones = f.weight("ones", {"fp32", {1, 1, width}}, std::vector<double>(std::size_t(width), 1.0));
    f.op("mul", {{"x", var("energy")}, {"y", var(ones)}}, {"fp32", {1, -1, width}}, "features");
    f.output("features");
    builder.write(folder);
}

inline void writeParaformerEncoder(const std::filesystem::path& folder, const std::string& name, bool asPackage = false,
                                   std::int64_t width = 512) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("speech", {"fp32", {1, -1, 560}}, {{1, 1}, {128, 1800}, {560, 560}});
    f.input("speech_lengths", {"int32", {1}});
    f.op("slice_by_index", {{"x", var("speech")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, 0, width})},
                            {"end_mask", bools({true, true, false})}},
         {"fp32", {1, -1, width}}, "enc_out");
    f.output("enc_out");
    asPackage ? builder.writePackage(folder) : builder.write(folder);
}

// "energies" [1, B], the first value of each frame of `frames` [1, B, width] (its energy), and
// "loud_f" [1, B], 1 where that energy is above 0.25 and 0 elsewhere.
inline void addFrameLoudness(test_support::ml::FunctionBuilder& f, const std::string& frames) {
    using namespace test_support::ml;
    f.op("slice_by_index", {{"x", var(frames)}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, 0, 1})},
                            {"end_mask", bools({true, true, false})}},
         {"fp32", {1, -1, 1}}, "energy");
    f.op("reshape", {{"x", var("energy")}, {"shape", i32s({1, -1})}}, {"fp32", {1, -1}}, "energies");
    f.op("greater", {{"x", var("energies")}, {"y", f32(0.25)}}, {"bool", {1, -1}}, "loud");
    f.op("cast", {{"x", var("loud")}, {"dtype", str("fp32")}}, {"fp32", {1, -1}}, "loud_f");
}

inline void writeParaformerCifAlphas(const std::filesystem::path& folder) {
    using namespace test_support::ml;
    ModelBuilder builder("ParaformerCifAlphas");
    auto& f = builder.function("main");
    f.input("enc_out", {"fp32", {1, -1, 512}}, {{1, 1}, {1, 1800}, {512, 512}});
    addFrameLoudness(f, "enc_out");
    f.op("mul", {{"x", var("loud_f")}, {"y", f32(0.5)}}, {"fp32", {1, -1}}, "alphas");
    f.output("alphas");
    builder.write(folder);
}

inline void writeParaformerDecoder(const std::filesystem::path& folder, const std::string& name, bool asPackage = false) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("enc", {"fp32", {1, 512, 512}});
    f.input("elen", {"int32", {1}});
    f.input("ac", {"fp32", {1, 128, 512}});
    f.input("tn", {"int32", {1}});
    f.op("slice_by_index", {{"x", var("ac")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, 128, 1})}},
         {"fp32", {1, 128, 1}}, "energy");
    f.op("reshape", {{"x", var("energy")}, {"shape", i32s({1, 128})}}, {"fp32", {1, 128}}, "energies");
    f.op("mul", {{"x", var("energies")}, {"y", f32(10.0)}}, {"fp32", {1, 128}}, "scaled");
    f.op("floor", {{"x", var("scaled")}}, {"fp32", {1, 128}}, "band");
    f.op("add", {{"x", var("band")}, {"y", f32(3.0)}}, {"fp32", {1, 128}}, "token_f");
    f.op("clip", {{"x", var("token_f")}, {"alpha", f32(0.0)}, {"beta", f32(15.0)}}, {"fp32", {1, 128}}, "token_c");
    f.op("cast", {{"x", var("token_c")}, {"dtype", str("int32")}}, {"int32", {1, 128}}, "token");
    f.ops("one_hot", {{"indices", var("token")}, {"one_hot_vector_size", i32(16)}, {"axis", i32(-1)},
                      {"on_value", f32(1.0)}, {"off_value", f32(0.0)}},
          {{"logits", {"fp32", {1, 128, 16}}}});
    f.output("logits");
    asPackage ? builder.writePackage(folder) : builder.write(folder);
}

inline void writeParaformerVocabulary(const std::filesystem::path& folder) {
    const nlohmann::json vocabulary = {{"6", "\u4f60"}, {"8", "\u597d"}, {"10", "hel@@"}, {"11", "\u2581lo"}};
    platform::writeFileAtomically(folder / "vocab.json", vocabulary.dump());
}

// The int8 set (encoder and decoder with the "_int8" names) and the vocabulary.
inline void writeParaformerModels(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    writeParaformerPreprocessor(folder);
    writeParaformerEncoder(folder, "ParaformerEncoder_int8");
    writeParaformerCifAlphas(folder);
    writeParaformerDecoder(folder, "ParaformerDecoder_int8");
    writeParaformerVocabulary(folder);
}

// Frames of the given energies, one 960-sample block each.
inline std::vector<float> paraformerAudio(const std::vector<float>& energies) {
    std::vector<float> samples;
    for (const float energy : energies) samples.insert(samples.end(), std::size_t(paraformerBlock), energy);
    return samples;
}

}  // namespace kestrune::asr::testing
