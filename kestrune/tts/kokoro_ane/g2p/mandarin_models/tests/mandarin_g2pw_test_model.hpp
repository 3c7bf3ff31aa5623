// A tiny g2pW classifier in the real model format, with its catalog and vocabulary.
#pragma once

#include <filesystem>
#include <string>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::g2pw_test {

inline constexpr int length = 512;

// Labels in code point order: 0 ㄏㄠˇ, 1 ㄏㄠˋ, 2 ㄏㄤˊ, 3 ㄒㄧㄥˊ; 好 may read 0 or 1, 行 3 or 2.
inline const char* const catalogText = "好\tㄏㄠˇ\n好\tㄏㄠˋ\n行\tㄒㄧㄥˊ\n行\tㄏㄤˊ\n";
// [SEP] 3 → label 3; y 8 → label 0; x 9 → label 1; z 10 → label 2.
inline const char* const vocabText = "[PAD]\n[UNK]\n[CLS]\n[SEP]\n好\n行\n6\n7\ny\nx\nz\n";

struct ClassifierOptions {
    int offset = 1;                  // the token read is the one at target_position + offset
    std::string dtype = "fp32";      // of the scores
    std::string output = "logits";
};

// "logits" = one-hot, over the 4 labels, of the token id at target_position + offset, modulo 4:
// the choice depends on the character that follows the target.
inline std::filesystem::path tinyClassifier(const std::filesystem::path& parent, const ClassifierOptions& options) {
    using namespace test_support::ml;
    ModelBuilder builder("g2pw");
    auto& f = builder.function("main");
    f.input("input_ids", {"int32", {1, length}});
    f.input("attention_mask", {"int32", {1, length}});
    f.input("token_type_ids", {"int32", {1, length}});
    f.input("target_position", {"int32", {1}});
    f.op("add", {{"x", var("target_position")}, {"y", i32(options.offset)}}, {"int32", {1}}, "next");
    f.op("gather", {{"x", var("input_ids")}, {"indices", var("next")}, {"axis", i32(1)}}, {"int32", {1, 1}}, "token");
    f.op("mod", {{"x", var("token")}, {"y", i32(4)}}, {"int32", {1, 1}}, "label");
    const std::string scores = options.dtype == "fp32" ? options.output : "scores32";
    f.op("one_hot",
         {{"indices", var("label")}, {"one_hot_vector_size", i32(4)}, {"axis", i32(-1)}, {"on_value", f32(1)},
          {"off_value", f32(0)}},
         {"fp32", {1, 1, 4}}, scores);
    if (options.dtype != "fp32")
        f.op("cast", {{"x", var(scores)}, {"dtype", str(options.dtype)}}, {options.dtype, {1, 1, 4}}, options.output);
    f.output(options.output);
    return builder.write(parent / (options.dtype + options.output + std::to_string(options.offset)));
}

}  // namespace kestrune::tts::g2pw_test
