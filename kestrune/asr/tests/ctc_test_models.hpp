// Tiny CTC model sets for the keyword spotter: the mel model cuts "audio" into 150 blocks of
// 1,600 samples and gives each block's mean energy; the encoder turns each energy into affine
// logits whose best class is the one whose band centre lies nearest, so a frame's class depends
// only on its loudness (silence gives the blank). Constant levels of 0.2 and 0.4 spell
// "▁john" and "▁smith".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_models.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr::testing {

constexpr std::int64_t ctcFrames = 150;
constexpr std::int64_t ctcBlock = 1600;
constexpr std::int64_t ctcClasses = 6;  // five pieces and the blank
constexpr std::int64_t ctcBlank = 5;
// Band centres (energies) per class: <unk>, ▁john, ▁smith, ▁x, y, blank.
inline const std::vector<double> ctcCentres = {0.36, 0.04, 0.16, 0.09, 0.25, 0.0};
constexpr double ctcScale = 5000;

inline const char* ctcTokenizerJson() {
    return R"({"model": {"type": "BPE", "vocab": {"<unk>": 0, "\u2581john": 1, "\u2581smith": 2, "\u2581x": 3, "y": 4},)"
           R"( "merges": ["j o", "jo h", "joh n", "\u2581 john", "s m", "sm i", "smi t", "smit h", "\u2581 smith"]}})";
}
inline const char* ctcVocabularyJson() {
    return R"({"0": "<unk>", "1": "\u2581john", "2": "\u2581smith", "3": "\u2581x", "4": "y"})";
}

// `alternative`: a one-dimensional half-precision "audio", no "mel_length" output, an "input_1"
// input, and a softmax output laid out [1, V, 1, T] under "ctc_head_output". `gain` scales the
// samples before their energy is taken, so that quiet audio can spell the pieces too.
inline void writeCtcModels(const std::filesystem::path& folder, bool alternative = false, double gain = 1.0) {
    using namespace test_support::ml;
    std::filesystem::create_directories(folder);
    {
        ModelBuilder builder("MelSpectrogram");
        auto& f = builder.function("main");
        if (alternative) {
            f.input("audio", {"fp16", {240000}});
            f.op("cast", {{"x", var("audio")}, {"dtype", str("fp32")}}, {"fp32", {240000}}, "samples");
        } else {
            f.input("audio", {"fp32", {1, 240000}});
            if (gain == 1.0)
                f.op("identity", {{"x", var("audio")}}, {"fp32", {1, 240000}}, "samples");
            else
                f.op("mul", {{"x", var("audio")}, {"y", f32(gain)}}, {"fp32", {1, 240000}}, "samples");
        }
        f.input("audio_length", {"int32", {1}});
        f.op("reshape", {{"x", var("samples")}, {"shape", i32s({1, 1, ctcFrames, ctcBlock})}},
             {"fp32", {1, 1, ctcFrames, ctcBlock}}, "blocks");
        f.op("square", {{"x", var("blocks")}}, {"fp32", {1, 1, ctcFrames, ctcBlock}}, "squares");
        f.op("reduce_mean", {{"x", var("squares")}, {"axes", i32s({3})}, {"keep_dims", boolean(false)}},
             {"fp32", {1, 1, ctcFrames}}, "melspectrogram_features");
        f.output("melspectrogram_features");
        if (!alternative) {
            f.op("cast", {{"x", var("audio_length")}, {"dtype", str("fp32")}}, {"fp32", {1}}, "length_f");
            f.op("real_div", {{"x", var("length_f")}, {"y", f32(double(ctcBlock))}}, {"fp32", {1}}, "blocks_f");
            f.op("ceil", {{"x", var("blocks_f")}}, {"fp32", {1}}, "blocks_up");
            f.op("cast", {{"x", var("blocks_up")}, {"dtype", str("int32")}}, {"int32", {1}}, "mel_length");
            f.output("mel_length");
        }
        builder.write(folder);
    }
    {
        ModelBuilder builder("AudioEncoder");
        auto& f = builder.function("main");
        f.input("melspectrogram_features", {"fp32", {1, 1, ctcFrames}});
        f.input("mel_length", {"int32", {1}});
        if (alternative) f.input("input_1", {"fp16", {1, 1, 1, 1}});
        std::vector<double> slopes, offsets;
        for (const double centre : ctcCentres) {
            slopes.push_back(ctcScale * 2 * centre);
            offsets.push_back(-ctcScale * centre * centre);
        }
        const auto slope = f.constant("slopes", {"fp32", {1, 1, ctcClasses}}, slopes);
        const auto offset = f.constant("offsets", {"fp32", {1, 1, ctcClasses}}, offsets);
        f.op("transpose", {{"x", var("melspectrogram_features")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, ctcFrames, 1}},
             "energies");
        f.op("mul", {{"x", var("energies")}, {"y", var(slope)}}, {"fp32", {1, ctcFrames, ctcClasses}}, "scaled");
        const std::string logits = alternative ? "logits" : "ctc_head_raw_output";
        f.op("add", {{"x", var("scaled")}, {"y", var(offset)}}, {"fp32", {1, ctcFrames, ctcClasses}}, logits);
        if (alternative) {
            f.op("transpose", {{"x", var("logits")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, ctcClasses, ctcFrames}}, "by_class");
            f.op("reshape", {{"x", var("by_class")}, {"shape", i32s({1, ctcClasses, 1, ctcFrames})}},
                 {"fp32", {1, ctcClasses, 1, ctcFrames}}, "by_class_4d");
            f.op("softmax", {{"x", var("by_class_4d")}, {"axis", i32(1)}}, {"fp32", {1, ctcClasses, 1, ctcFrames}},
                 "ctc_head_output");
            f.output("ctc_head_output");
        } else {
            f.output("ctc_head_raw_output");
        }
        builder.write(folder);
    }
    platform::writeFileAtomically(folder / "vocab.json", ctcVocabularyJson());
    platform::writeFileAtomically(folder / "tokenizer.json", ctcTokenizerJson());
}

// Constant levels, one per 1,600-sample block.
inline std::vector<float> bandAudio(const std::vector<std::pair<float, int>>& levelsAndBlocks) {
    std::vector<float> samples;
    for (const auto& [level, blocks] : levelsAndBlocks) samples.insert(samples.end(), std::size_t(blocks * ctcBlock), level);
    return samples;
}

}  // namespace kestrune::asr::testing
