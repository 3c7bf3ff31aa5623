#pragma once
// Tiny token-and-duration transducer model folders in the compiled form, with the recognizer's
// feature names and layouts, and tone scripts that they transcribe.
//
// Tones of 32 frequencies (multiples of 100 Hz, a whole number of cycles per 160-sample hop)
// stand for 32 token classes:
//   preprocessor "audio_signal" [1, n <= 240,000], "audio_length" [1] -> "mel" [1, 32, ceil(n/160)]
//                (each class's energy per hop) and "mel_length" = ceil(audio_length / 160);
//   encoder      "mel", "mel_length" -> "encoder" [1, 1024, ceil(n/1280)] (the mean energies of a
//                frame in the first 32 channels) and "encoder_length" = ceil(mel_length / 8); the
//                recovery variant reports 0 frames unless "mel_length" covers all of "mel";
//   decoder      "targets" -> "decoder" [1, 640, 1], the one-hot of the token's class;
//                "h_out" = "h_in" + 1 (it counts the runs), "c_out" = "c_in";
//   joint        logits = 100 x energy - 50 x decoder step per class, 15 for the blank ->
//                "token_id" (the class's vocabulary id), "token_prob" (softmax), "duration"
//                class 1, "top_k_ids" / "top_k_logits" (K 3).
// A tone that covers a whole frame is emitted once, at its first whole frame; the token just fed
// to the decoder is held down, so a token never repeats on its own tone.
//
//   using namespace test_support::ml::tdt;
//   auto folder = writeToneModels(dir, ToneModelSet::v2);       // dir/parakeet-tdt-0.6b-v2
//   auto script = speak(ToneModelSet::v2, {"▁hel", "lo", "▁world"});
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support/ml/model_builder.hpp"

namespace test_support::ml::tdt {

enum class ToneModelSet { v2, v3, v3Recovery };

constexpr int64_t toneClasses = 32;
constexpr int64_t hopSamples = 160;
constexpr int64_t frameSamples = 1280;
constexpr int64_t maxWindowSamples = 240000;
constexpr double toneAmplitude = 0.5;

// The pieces the tones spell, class by class: a short sentence, twenty one-piece words, and a
// few more pieces.
inline const std::vector<std::string>& tonePieces() {
    static const std::vector<std::string> pieces = {
        "\u2581hel",     "lo",         "\u2581world",  "\u2581alpha",  "\u2581bravo",   "\u2581charlie", "\u2581delta",
        "\u2581echo",    "\u2581fox",  "\u2581golf",   "\u2581hotel",  "\u2581india",   "\u2581juliet",  "\u2581kilo",
        "\u2581lima",    "\u2581mike", "\u2581nova",   "\u2581oscar",  "\u2581papa",    "\u2581quebec",  "\u2581romeo",
        "\u2581sierra",  "\u2581tango", "\u2581the",   "\u2581a",      "ing",           "s",             "\u2581to",
        "\u2581and",     "\u2581of",   ",",            "."};
    return pieces;
}

inline int64_t blankId(ToneModelSet set) { return set == ToneModelSet::v2 ? 1024 : 8192; }

// The vocabulary id of a class: spread over the vocabulary, below the blank.
inline int64_t tokenId(ToneModelSet set, int64_t toneClass) { return blankId(set) / 2 + 7 * toneClass + 3; }

inline double toneFrequency(int64_t toneClass) { return 100.0 * double(toneClass + 1); }

inline int64_t toneClass(const std::string& piece) {
    const auto& pieces = tonePieces();
    for (size_t c = 0; c < pieces.size(); ++c)
        if (pieces[c] == piece) return int64_t(c);
    throw std::invalid_argument("no tone spells '" + piece + "'");
}

inline std::string folderName(ToneModelSet set) {
    return set == ToneModelSet::v2 ? "parakeet-tdt-0.6b-v2" : "parakeet-tdt-0.6b-v3";
}

// "mel": every class's energy per hop (amplitude squared for a pure tone), from one strided
// convolution with a cosine and a sine row per class.
inline void writePreprocessor(const std::filesystem::path& folder) {
    ModelBuilder builder("Preprocessor");
    auto& f = builder.function("main");
    f.input("audio_signal", {"fp32", {1, -1}}, {{1, 1}, {1, maxWindowSamples}});
    f.input("audio_length", {"int32", {1}});
    std::vector<double> basis(size_t(2 * toneClasses * hopSamples));
    for (int64_t c = 0; c < toneClasses; ++c) {
        for (int64_t i = 0; i < hopSamples; ++i) {
            const double phase = 2.0 * std::numbers::pi * toneFrequency(c) * double(i) / 16000.0;
            basis[size_t(c * hopSamples + i)] = std::cos(phase) * 2.0 / double(hopSamples);
            basis[size_t((toneClasses + c) * hopSamples + i)] = std::sin(phase) * 2.0 / double(hopSamples);
        }
    }
    const auto weight = f.weight("basis", {"fp32", {2 * toneClasses, 1, hopSamples}}, basis);
    f.op("reshape", {{"x", var("audio_signal")}, {"shape", i32s({1, 1, -1})}}, {"fp32", {1, 1, -1}}, "signal");
    f.op("conv",
         {{"x", var("signal")}, {"weight", var(weight)}, {"strides", i32s({hopSamples})}, {"pad_type", str("custom")},
          {"pad", i32s({0, hopSamples - 1})}, {"dilations", i32s({1})}, {"groups", i32(1)}},
         {"fp32", {1, 2 * toneClasses, -1}}, "projections");
    f.op("square", {{"x", var("projections")}}, {"fp32", {1, 2 * toneClasses, -1}}, "squares");
    f.op("reshape", {{"x", var("squares")}, {"shape", i32s({1, 2, toneClasses, -1})}}, {"fp32", {1, 2, toneClasses, -1}},
         "pairs");
    f.op("reduce_sum", {{"x", var("pairs")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}},
         {"fp32", {1, toneClasses, -1}}, "mel");
    f.op("cast", {{"x", var("audio_length")}, {"dtype", str("fp32")}}, {"fp32", {1}}, "length_f");
    f.op("real_div", {{"x", var("length_f")}, {"y", f32(double(hopSamples))}}, {"fp32", {1}}, "hops_f");
    f.op("ceil", {{"x", var("hops_f")}}, {"fp32", {1}}, "hops_up");
    f.op("cast", {{"x", var("hops_up")}, {"dtype", str("int32")}}, {"int32", {1}}, "mel_length");
    f.output("mel").output("mel_length");
    builder.write(folder);
}

// "encoder": the mean of eight hops per frame, padded with zero channels to 1,024.
inline void writeEncoder(const std::filesystem::path& folder, bool recovery) {
    ModelBuilder builder("Encoder");
    auto& f = builder.function("main");
    f.input("mel", {"fp32", {1, toneClasses, -1}}, {{1, 1}, {toneClasses, toneClasses}, {1, -1}});
    f.input("mel_length", {"int32", {1}});
    const auto mean = f.weight("frame_mean", {"fp32", {toneClasses, 1, 8}}, std::vector<double>(size_t(toneClasses * 8), 0.125));
    f.op("conv",
         {{"x", var("mel")}, {"weight", var(mean)}, {"strides", i32s({8})}, {"pad_type", str("custom")},
          {"pad", i32s({0, 7})}, {"dilations", i32s({1})}, {"groups", i32(toneClasses)}},
         {"fp32", {1, toneClasses, -1}}, "energies");
    f.op("pad", {{"x", var("energies")}, {"pad", i32s({0, 0, 0, 1024 - toneClasses, 0, 0})}, {"mode", str("constant")},
                 {"constant_val", f32(0.0)}},
         {"fp32", {1, 1024, -1}}, "encoder");
    f.op("cast", {{"x", var("mel_length")}, {"dtype", str("fp32")}}, {"fp32", {1}}, "mel_length_f");
    f.op("real_div", {{"x", var("mel_length_f")}, {"y", f32(8.0)}}, {"fp32", {1}}, "frames_f");
    f.op("ceil", {{"x", var("frames_f")}}, {"fp32", {1}}, "frames_up");
    if (!recovery) {
        f.op("cast", {{"x", var("frames_up")}, {"dtype", str("int32")}}, {"int32", {1}}, "encoder_length");
    } else {
        f.op("shape", {{"x", var("mel")}}, {"int32", {3}}, "mel_shape");
        f.op("slice_by_index", {{"x", var("mel_shape")}, {"begin", i32s({2})}, {"end", i32s({3})}}, {"int32", {1}},
             "mel_frames");
        f.op("greater_equal", {{"x", var("mel_length")}, {"y", var("mel_frames")}}, {"bool", {1}}, "covers_all");
        f.op("cast", {{"x", var("covers_all")}, {"dtype", str("fp32")}}, {"fp32", {1}}, "covers_all_f");
        f.op("mul", {{"x", var("frames_up")}, {"y", var("covers_all_f")}}, {"fp32", {1}}, "frames_kept");
        f.op("cast", {{"x", var("frames_kept")}, {"dtype", str("int32")}}, {"int32", {1}}, "encoder_length");
    }
    f.output("encoder").output("encoder_length");
    builder.write(folder);
}

inline std::vector<double> classTokenIds(ToneModelSet set) {
    std::vector<double> ids;
    for (int64_t c = 0; c < toneClasses; ++c) ids.push_back(double(tokenId(set, c)));
    return ids;
}

// The decoder's inputs: the last token, its length and the two LSTM states.
inline void addDecoderInputs(FunctionBuilder& f) {
    f.input("targets", {"int32", {1, 1}});
    f.input("target_length", {"int32", {1}});
    f.input("h_in", {"fp32", {2, 1, 640}});
    f.input("c_in", {"fp32", {2, 1, 640}});
}

inline void writeDecoder(const std::filesystem::path& folder, ToneModelSet set) {
    ModelBuilder builder("Decoder");
    auto& f = builder.function("main");
    addDecoderInputs(f);
    const auto ids = f.constant("class_ids", {"int32", {1, toneClasses}}, classTokenIds(set));
    f.op("equal", {{"x", var("targets")}, {"y", var(ids)}}, {"bool", {1, toneClasses}}, "is_class");
    f.op("cast", {{"x", var("is_class")}, {"dtype", str("fp32")}}, {"fp32", {1, toneClasses}}, "one_hot");
    f.op("reshape", {{"x", var("one_hot")}, {"shape", i32s({1, toneClasses, 1})}}, {"fp32", {1, toneClasses, 1}},
         "one_hot_3d");
    f.op("pad", {{"x", var("one_hot_3d")}, {"pad", i32s({0, 0, 0, 640 - toneClasses, 0, 0})}, {"mode", str("constant")},
                 {"constant_val", f32(0.0)}},
         {"fp32", {1, 640, 1}}, "decoder");
    f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", {2, 1, 640}}, "h_out");
    f.op("mul", {{"x", var("c_in")}, {"y", f32(1.0)}}, {"fp32", {2, 1, 640}}, "c_out");
    f.output("decoder").output("h_out").output("c_out");
    builder.write(folder);
}

inline void writeJoint(const std::filesystem::path& folder, const std::string& name, ToneModelSet set) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("encoder_step", {"fp32", {1, 1024, 1}});
    f.input("decoder_step", {"fp32", {1, 640, 1}});
    f.op("slice_by_index", {{"x", var("encoder_step")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, toneClasses, 1})}},
         {"fp32", {1, toneClasses, 1}}, "energy_3d");
    f.op("reshape", {{"x", var("energy_3d")}, {"shape", i32s({1, toneClasses})}}, {"fp32", {1, toneClasses}}, "energy");
    f.op("slice_by_index", {{"x", var("decoder_step")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, toneClasses, 1})}},
         {"fp32", {1, toneClasses, 1}}, "fed_3d");
    f.op("reshape", {{"x", var("fed_3d")}, {"shape", i32s({1, toneClasses})}}, {"fp32", {1, toneClasses}}, "fed");
    f.op("mul", {{"x", var("energy")}, {"y", f32(100.0)}}, {"fp32", {1, toneClasses}}, "evidence");
    f.op("mul", {{"x", var("fed")}, {"y", f32(50.0)}}, {"fp32", {1, toneClasses}}, "held_down");
    f.op("sub", {{"x", var("evidence")}, {"y", var("held_down")}}, {"fp32", {1, toneClasses}}, "class_logits");
    const auto blankBias = f.constant("blank_bias", {"fp32", {1, 1}}, {15.0});
    f.op("concat", {{"values", list({"class_logits", blankBias})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"fp32", {1, toneClasses + 1}}, "logits");
    auto ids = classTokenIds(set);
    ids.push_back(double(blankId(set)));
    const auto idTable = f.constant("id_table", {"int32", {toneClasses + 1}}, ids);
    f.op("reduce_argmax", {{"x", var("logits")}, {"axis", i32(1)}, {"keep_dims", boolean(true)}}, {"int32", {1, 1}},
         "best");
    f.op("gather", {{"x", var(idTable)}, {"indices", var("best")}, {"axis", i32(0)}}, {"int32", {1, 1}}, "best_id");
    f.op("reshape", {{"x", var("best_id")}, {"shape", i32s({1, 1, 1})}}, {"int32", {1, 1, 1}}, "token_id");
    f.op("softmax", {{"x", var("logits")}, {"axis", i32(1)}}, {"fp32", {1, toneClasses + 1}}, "probabilities");
    f.op("reduce_max", {{"x", var("probabilities")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1}},
         "best_prob");
    f.op("reshape", {{"x", var("best_prob")}, {"shape", i32s({1, 1, 1})}}, {"fp32", {1, 1, 1}}, "token_prob");
    f.op("fill", {{"shape", i32s({1, 1, 1})}, {"value", i32(1)}}, {"int32", {1, 1, 1}}, "duration");
    f.ops("topk", {{"x", var("logits")}, {"k", i32(3)}, {"axis", i32(1)}, {"ascending", boolean(false)}},
          {{"top_k_logits", {"fp32", {1, 3}}}, {"top_indices", {"int32", {1, 3}}}});
    f.op("gather", {{"x", var(idTable)}, {"indices", var("top_indices")}, {"axis", i32(0)}}, {"int32", {1, 3}},
         "top_k_ids");
    f.output("token_id").output("token_prob").output("duration").output("top_k_ids").output("top_k_logits");
    builder.write(folder);
}

// The vocabulary file: an array with a piece for every id below the blank.
inline void writeVocabulary(const std::filesystem::path& file, ToneModelSet set) {
    nlohmann::json pieces = nlohmann::json::array();
    for (int64_t id = 0; id < blankId(set); ++id) pieces.push_back("<unused" + std::to_string(id) + ">");
    for (int64_t c = 0; c < toneClasses; ++c) pieces[size_t(tokenId(set, c))] = tonePieces()[size_t(c)];
    std::ofstream(file) << pieces.dump();
}

// Writes parent/<version folder> with the version's model and vocabulary files; returns it.
inline std::filesystem::path writeToneModels(const std::filesystem::path& parent, ToneModelSet set) {
    const auto folder = parent / folderName(set);
    std::filesystem::create_directories(folder);
    writePreprocessor(folder);
    writeEncoder(folder, set == ToneModelSet::v3Recovery);
    writeDecoder(folder, set);
    writeJoint(folder, set == ToneModelSet::v2 ? "JointDecision" : "JointDecisionv3", set);
    writeVocabulary(folder / "parakeet_vocab.json", set);
    return folder;
}

// A tone script: the audio, and for each piece its token id and the second its tone starts.
struct ToneScript {
    std::vector<float> samples;
    std::vector<int64_t> tokenIds;
    std::vector<double> startSeconds;
};

struct ScriptTiming {
    double leadSeconds = 0.44;  // before the first tone
    double toneSeconds = 0.32;  // four frames
    double gapSeconds = 0.16;   // between tones
    double tailSeconds = 0.4;   // after the last tone
};

// Adds one tone of a class to the samples from a start sample on.
inline void addTone(std::vector<float>& samples, int64_t toneClass, int64_t start, int64_t length) {
    for (int64_t i = 0; i < length && start + i < int64_t(samples.size()); ++i) {
        const double phase = 2.0 * std::numbers::pi * toneFrequency(toneClass) * double(i) / 16000.0;
        samples[size_t(start + i)] += float(toneAmplitude * std::cos(phase));
    }
}

// The pieces one after another. Tones start half a frame into a frame, so the token comes at
// the next whole frame and its time (one frame of emission delay) lies half a frame before
// the tone's start.
inline ToneScript speak(ToneModelSet set, const std::vector<std::string>& pieces, ScriptTiming timing = {}) {
    const auto toSamples = [](double seconds) { return int64_t(std::llround(seconds * 16000.0)); };
    const int64_t tone = toSamples(timing.toneSeconds), gap = toSamples(timing.gapSeconds);
    ToneScript script;
    int64_t at = toSamples(timing.leadSeconds);
    script.samples.assign(size_t(at + int64_t(pieces.size()) * (tone + gap) + toSamples(timing.tailSeconds)), 0.0f);
    for (const auto& piece : pieces) {
        const int64_t c = toneClass(piece);
        addTone(script.samples, c, at, tone);
        script.tokenIds.push_back(tokenId(set, c));
        script.startSeconds.push_back(double(at) / 16000.0);
        at += tone + gap;
    }
    return script;
}

}  // namespace test_support::ml::tdt
