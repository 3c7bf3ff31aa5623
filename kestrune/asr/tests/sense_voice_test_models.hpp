// A tiny SenseVoice model set in the compiled form, with the recognizer's feature names and shapes:
//   preprocessor the Paraformer test preprocessor: each 960-sample block's energy in 560 columns;
//   encoder      "speech" [1, B, 560] for B from 128 to 1,800, "speech_lengths", "language",
//                "textnorm" -> "ctc_logits" [1, 4 + B, 32]: four prompt frames (20 + language, 24,
//                25, textnorm), then one frame per feature frame: the blank below energy 0.25, else
//                3 + floor(10 x energy).
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/asr/tests/paraformer_test_models.hpp"

namespace kestrune::asr::testing {

inline void writeSenseVoiceEncoder(const std::filesystem::path& folder, const std::string& name) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("speech", {"fp32", {1, -1, 560}}, {{1, 1}, {128, 1800}, {560, 560}});
    f.input("speech_lengths", {"int32", {1}});
    f.input("language", {"int32", {1}});
    f.input("textnorm", {"int32", {1}});
    addFrameLoudness(f, "speech");
    f.op("mul", {{"x", var("energies")}, {"y", f32(10.0)}}, {"fp32", {1, -1}}, "scaled");
    f.op("floor", {{"x", var("scaled")}}, {"fp32", {1, -1}}, "band");
    f.op("add", {{"x", var("band")}, {"y", f32(3.0)}}, {"fp32", {1, -1}}, "band_token");
    f.op("mul", {{"x", var("band_token")}, {"y", var("loud_f")}}, {"fp32", {1, -1}}, "frame_token_f");
    f.op("clip", {{"x", var("frame_token_f")}, {"alpha", f32(0.0)}, {"beta", f32(31.0)}}, {"fp32", {1, -1}}, "frame_clipped");
    f.op("cast", {{"x", var("frame_clipped")}, {"dtype", str("int32")}}, {"int32", {1, -1}}, "frame_tokens");
    f.op("add", {{"x", var("language")}, {"y", i32(20)}}, {"int32", {1}}, "language_token");
    const auto fixed = f.constant("fixed_prompt", {"int32", {2}}, {24, 25});
    f.op("concat", {{"values", list({"language_token", fixed, "textnorm"})}, {"axis", i32(0)}, {"interleave", boolean(false)}},
         {"int32", {4}}, "prompt");
    f.op("reshape", {{"x", var("prompt")}, {"shape", i32s({1, 4})}}, {"int32", {1, 4}}, "prompt_row");
    f.op("concat", {{"values", list({"prompt_row", "frame_tokens"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"int32", {1, -1}}, "tokens");
    f.ops("one_hot", {{"indices", var("tokens")}, {"one_hot_vector_size", i32(32)}, {"axis", i32(-1)},
                      {"on_value", f32(1.0)}, {"off_value", f32(0.0)}},
          {{"ctc_logits", {"fp32", {1, -1, 32}}}});
    f.output("ctc_logits");
    builder.write(folder);
}

inline void writeSenseVoiceModels(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    writeParaformerPreprocessor(folder, "SenseVoicePreprocessor");
    writeSenseVoiceEncoder(folder, "SenseVoiceSmall_int8");
    const nlohmann::json vocabulary = {{"6", "\u2581hello"}, {"8", "\u2581world"}, {"14", "<|woitn|>"}, {"15", "<|withitn|>"},
                                       {"20", "<|en|>"},     {"21", "<|zh|>"},     {"24", "<|NEUTRAL|>"}, {"25", "<|Speech|>"}};
    platform::writeFileAtomically(folder / "vocab.json", vocabulary.dump());
}

}  // namespace kestrune::asr::testing
