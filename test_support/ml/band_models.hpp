#pragma once
// The band recipe: tiny transducer models in the compiled form that transcribe tones, for the
// streaming and offline transducer recognizers whose encoders take log-mel features.
//
// A token class is a band: one mel bin of the 128 and a tone at that bin's centre frequency.
//   encoder  "mel" [1, 128, F] -> each frame's mean over 8 mel frames of every band's bin (one
//            encoder frame per 1,280 samples), scored scale x (value - threshold) against 0 for
//            band 0 (silence), then a softmax over the bands: "encoder" [1, bands + 1, T], a near
//            one-hot of the band that sounds; "encoder_length" = ceil(mel_length / 8).
//            The threshold is what tells a sounding bin: a z-score for normalised features, a
//            log energy for plain ones. So it reads which frequency sounds, not how loud.
//   decoder  "targets" -> "decoder" [1, bands + 1, 1], the one-hot of the fed token's band; the
//            state passes on with 1 added to "h".
//   joint    token k scores A x (band k - last token k) against a constant blank; "token_id" is
//            the argmax over the whole vocabulary, "token_prob" its softmax probability.
// Each run of frames in band k therefore emits token k once; a token never follows itself.
//
//   using namespace test_support::ml::band;
//   BandRecipe recipe = BandRecipe::unified();
//   writeUnifiedModels(folder, recipe, "70_7_7");
//   auto audio = speak(recipe, {{1, 4}, {0, 3}, {2, 4}});   // band 1 for 4 frames, silence, band 2
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support/ml/model_builder.hpp"

namespace test_support::ml::band {

constexpr int64_t melBins = 128;
constexpr int64_t melFramesPerFrame = 8;
constexpr int64_t frameSamples = 1280;
constexpr double sampleRate = 16000.0;

struct BandRecipe {
    std::vector<int64_t> bins;       // mel bin of band 1, 2, ...
    std::vector<int64_t> tokenIds;   // vocabulary id of band 1, 2, ...
    std::vector<std::string> pieces; // vocabulary piece of band 1, 2, ...
    int64_t vocabularySize = 1025;   // ids 0 ..< size, blank included
    int64_t blankId = 1024;
    double scale = 8.0;              // encoder score per unit above the threshold
    double threshold = 1.0;          // z-score of a sounding bin in normalised features
    double jointGain = 10.0;
    double blankScore = 5.0;
    std::vector<int64_t> stateShape = {2, 1, 640};

    int64_t bands() const { return int64_t(bins.size()) + 1; }  // band 0 is silence

    // Six words on bins spread over the upper bands, for the Parakeet Unified models.
    static BandRecipe unified() {
        BandRecipe recipe;
        recipe.bins = {40, 56, 72, 88, 104, 120};
        recipe.tokenIds = {11, 23, 35, 47, 59, 71};
        recipe.pieces = {"\u2581alpha", "\u2581bravo", "\u2581charlie", "\u2581delta", "\u2581echo", "s"};
        return recipe;
    }
};

// Slaney mel scale: linear to 1 kHz, logarithmic above.
inline double slaneyMel(double hz) {
    const double linearStep = 200.0 / 3.0, logStep = std::log(6.4) / 27.0;
    return hz < 1000.0 ? hz / linearStep : 15.0 + std::log(hz / 1000.0) / logStep;
}
inline double slaneyHz(double mel) {
    const double linearStep = 200.0 / 3.0, logStep = std::log(6.4) / 27.0;
    return mel < 15.0 ? mel * linearStep : 1000.0 * std::exp(logStep * (mel - 15.0));
}
// The centre frequency of a mel bin of 128 from 0 to 8 kHz.
inline double binFrequency(int64_t bin) {
    const double top = slaneyMel(8000.0);
    return slaneyHz(top * double(bin + 1) / double(melBins + 1));
}

// "encoder" and "encoder_length" from the named mel input [1, 128, F] and its length [1].
// `framesPerOutput` mel frames make one encoder frame; the first `skipFrames` mel frames (a cache
// the recognizer puts in front) are left out.
inline void addBandEncoder(FunctionBuilder& f, const BandRecipe& recipe, const std::string& melName = "mel",
                           const std::string& lengthName = "mel_length", int64_t framesPerOutput = melFramesPerFrame,
                           int64_t skipFrames = 0) {
    const int64_t k = int64_t(recipe.bins.size());
    std::vector<double> bins(recipe.bins.begin(), recipe.bins.end());
    const auto index = f.constant("band_bins", {"int32", {k}}, bins);
    std::string source = melName;
    if (skipFrames > 0) {
        f.op("slice_by_index", {{"x", var(melName)}, {"begin", i32s({0, 0, skipFrames})}, {"end", i32s({1, 0, 0})},
                                {"end_mask", bools({true, true, true})}},
             {"fp32", {1, melBins, -1}}, "new_mel");
        source = "new_mel";
    }
    f.op("gather", {{"x", var(source)}, {"indices", var(index)}, {"axis", i32(1)}}, {"fp32", {1, k, -1}}, "band_mel");
    const auto mean = f.weight("frame_mean", {"fp32", {k, 1, framesPerOutput}},
                               std::vector<double>(size_t(k * framesPerOutput), 1.0 / double(framesPerOutput)));
    f.op("conv",
         {{"x", var("band_mel")}, {"weight", var(mean)}, {"strides", i32s({framesPerOutput})},
          {"pad_type", str("custom")}, {"pad", i32s({0, framesPerOutput - 1})}, {"dilations", i32s({1})},
          {"groups", i32(k)}},
         {"fp32", {1, k, -1}}, "band_level");
    f.op("sub", {{"x", var("band_level")}, {"y", f32(recipe.threshold)}}, {"fp32", {1, k, -1}}, "band_margin");
    f.op("mul", {{"x", var("band_margin")}, {"y", f32(recipe.scale)}}, {"fp32", {1, k, -1}}, "band_score");
    f.op("slice_by_index", {{"x", var("band_score")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, 1, 0})},
                            {"end_mask", bools({true, false, true})}},
         {"fp32", {1, 1, -1}}, "first_band");
    f.op("mul", {{"x", var("first_band")}, {"y", f32(0.0)}}, {"fp32", {1, 1, -1}}, "silence_score");
    f.op("concat", {{"values", list({"silence_score", "band_score"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"fp32", {1, k + 1, -1}}, "scores");
    f.op("softmax", {{"x", var("scores")}, {"axis", i32(1)}}, {"fp32", {1, k + 1, -1}}, "encoder");
    f.op("cast", {{"x", var(lengthName)}, {"dtype", str("fp32")}}, {"fp32", {1}}, "mel_length_f");
    f.op("real_div", {{"x", var("mel_length_f")}, {"y", f32(double(framesPerOutput))}}, {"fp32", {1}}, "frames_f");
    f.op("ceil", {{"x", var("frames_f")}}, {"fp32", {1}}, "frames_up");
    f.op("cast", {{"x", var("frames_up")}, {"dtype", str("int32")}}, {"int32", {1}}, "encoder_length");
}

// `outputName` [1, bands, 1] from a [1, 1] int32 token input named `tokenName`.
inline void addBandDecoderOutput(FunctionBuilder& f, const BandRecipe& recipe, const std::string& tokenName,
                                 const std::string& outputName = "decoder") {
    const int64_t bands = recipe.bands();
    std::vector<double> table(size_t(recipe.vocabularySize), 0.0);
    for (size_t b = 0; b < recipe.tokenIds.size(); ++b) table[size_t(recipe.tokenIds[b])] = double(b + 1);
    const auto bandOf = f.constant("band_of_token", {"int32", {recipe.vocabularySize}}, table);
    f.op("gather", {{"x", var(bandOf)}, {"indices", var(tokenName)}, {"axis", i32(0)}}, {"int32", {1, 1}}, "token_band");
    f.op("one_hot", {{"indices", var("token_band")}, {"one_hot_vector_size", i32(bands)}, {"axis", i32(1)},
                     {"on_value", f32(1.0)}, {"off_value", f32(0.0)}},
         {"fp32", {1, bands, 1}}, outputName);
}

// The joint's logits [1, vocabularySize] from "encoder_step" and "decoder_step" ([1, bands, 1]).
inline void addBandJointLogits(FunctionBuilder& f, const BandRecipe& recipe, const std::string& encoderName,
                               const std::string& decoderName, bool neverBlank = false) {
    const int64_t bands = recipe.bands();
    f.op("sub", {{"x", var(encoderName)}, {"y", var(decoderName)}}, {"fp32", {1, bands, 1}}, "fresh");
    f.op("reshape", {{"x", var("fresh")}, {"shape", i32s({1, bands})}}, {"fp32", {1, bands}}, "fresh_row");
    std::vector<double> weights(size_t(bands * recipe.vocabularySize), 0.0);
    for (size_t b = 0; b < recipe.tokenIds.size(); ++b)
        weights[size_t(int64_t(b + 1) * recipe.vocabularySize + recipe.tokenIds[b])] = recipe.jointGain;
    const auto w = f.weight("band_to_token", {"fp32", {bands, recipe.vocabularySize}}, weights);
    f.op("matmul", {{"x", var("fresh_row")}, {"y", var(w)}, {"transpose_x", boolean(false)},
                    {"transpose_y", boolean(false)}},
         {"fp32", {1, recipe.vocabularySize}}, "token_scores");
    std::vector<double> bias(size_t(recipe.vocabularySize), 0.0);
    bias[size_t(recipe.blankId)] = neverBlank ? -1e4 : recipe.blankScore;
    const auto b = f.weight("blank_bias", {"fp32", {1, recipe.vocabularySize}}, bias);
    f.op("add", {{"x", var("token_scores")}, {"y", var(b)}}, {"fp32", {1, recipe.vocabularySize}}, "logits");
}

// "token_id" [1] int32 and "token_prob" [1] from "logits".
inline void addArgmaxOutputs(FunctionBuilder& f, const BandRecipe& recipe, const std::string& tokenIdName = "token_id") {
    f.op("reduce_argmax", {{"x", var("logits")}, {"axis", i32(1)}, {"keep_dims", boolean(false)}}, {"int32", {1}},
         tokenIdName);
    f.op("softmax", {{"x", var("logits")}, {"axis", i32(1)}}, {"fp32", {1, recipe.vocabularySize}}, "probabilities");
    f.op("reduce_max", {{"x", var("probabilities")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {1}},
         "token_prob");
}

// The vocabulary as an object of decimal ids to pieces.
inline void writeVocabulary(const std::filesystem::path& file, const BandRecipe& recipe) {
    nlohmann::json vocabulary = nlohmann::json::object();
    vocabulary["0"] = "<unk>";
    for (size_t b = 0; b < recipe.tokenIds.size(); ++b) vocabulary[std::to_string(recipe.tokenIds[b])] = recipe.pieces[b];
    std::ofstream(file) << vocabulary.dump();
}

enum class JointVariant { normal, neverBlank, noTokenId };

// The Parakeet Unified set: parakeet_unified_encoder_streaming_<suffix>_int8 (or the offline
// parakeet_unified_encoder_int8 for an empty suffix), decoder, single-step joint, vocab.json.
inline void writeUnifiedModels(const std::filesystem::path& folder, const BandRecipe& recipe,
                               const std::string& contextSuffix, JointVariant joint = JointVariant::normal) {
    std::filesystem::create_directories(folder);
    {
        ModelBuilder builder(contextSuffix.empty() ? "parakeet_unified_encoder_int8"
                                                   : "parakeet_unified_encoder_streaming_" + contextSuffix + "_int8");
        auto& f = builder.function("main");
        f.input("mel", {"fp32", {1, melBins, -1}}, {{1, 1}, {melBins, melBins}, {1, -1}});
        f.input("mel_length", {"int32", {1}});
        addBandEncoder(f, recipe);
        f.output("encoder").output("encoder_length");
        builder.write(folder);
    }
    {
        ModelBuilder builder("parakeet_unified_decoder");
        auto& f = builder.function("main");
        f.input("targets", {"int32", {1, 1}});
        f.input("target_length", {"int32", {1}});
        f.input("h_in", {"fp32", recipe.stateShape});
        f.input("c_in", {"fp32", recipe.stateShape});
        addBandDecoderOutput(f, recipe, "targets");
        f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "h_out");
        f.op("mul", {{"x", var("c_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "c_out");
        f.output("decoder").output("h_out").output("c_out");
        builder.write(folder);
    }
    {
        ModelBuilder builder("parakeet_unified_joint_decision_single_step");
        auto& f = builder.function("main");
        f.input("encoder_step", {"fp32", {1, recipe.bands(), 1}});
        f.input("decoder_step", {"fp32", {1, recipe.bands(), 1}});
        addBandJointLogits(f, recipe, "encoder_step", "decoder_step", joint == JointVariant::neverBlank);
        addArgmaxOutputs(f, recipe, joint == JointVariant::noTokenId ? "token" : "token_id");
        f.output(joint == JointVariant::noTokenId ? "token" : "token_id").output("token_prob");
        builder.write(folder);
    }
    writeVocabulary(folder / "vocab.json", recipe);
}

// `out` = `in` + 1: a cache passed on with a counter, so its carry from call to call shows.
inline void addCounter(FunctionBuilder& f, const std::string& in, const std::string& out, TensorType type) {
    f.op("add", {{"x", var(in)}, {"y", type.dtype == "int32" ? i32(1) : f32(1.0)}}, type, out);
}

// The end-of-utterance recipe: the bands of `unified()`, one more band for the end of an
// utterance (id 1024), blank 1026, a one-layer 640-wide state; plain log-mel features.
inline BandRecipe eouRecipe() {
    BandRecipe recipe = BandRecipe::unified();
    recipe.bins.push_back(24);
    recipe.tokenIds.push_back(1024);
    recipe.pieces.push_back("<EOU>");
    recipe.vocabularySize = 1027;
    recipe.blankId = 1026;
    recipe.threshold = -14.5;  // log energy: silence is ln(2^-24), about -16.6
    recipe.scale = 2.0;
    recipe.stateShape = {1, 1, 640};
    return recipe;
}

enum class DecoderVariant { oneStep, threeSteps };

// The end-of-utterance set: streaming_encoder (4 mel frames an encoder frame for 160 ms chunks,
// else 8), decoder, joint_decision, vocab.json; optionally the fused decoder_joint_decision_fused.
inline void writeEouModels(const std::filesystem::path& folder, const BandRecipe& recipe, int64_t preCacheSize,
                           int64_t framesPerOutput, DecoderVariant decoder = DecoderVariant::oneStep,
                           bool fused = false, JointVariant joint = JointVariant::normal) {
    std::filesystem::create_directories(folder);
    const int64_t bands = recipe.bands();
    {
        ModelBuilder builder("streaming_encoder");
        auto& f = builder.function("main");
        f.input("audio_signal", {"fp32", {1, melBins, -1}}, {{1, 1}, {melBins, melBins}, {1, -1}});
        f.input("audio_length", {"int32", {1}});
        f.input("pre_cache", {"fp32", {1, melBins, preCacheSize}});
        f.input("cache_last_channel", {"fp32", {17, 1, 70, 512}});
        f.input("cache_last_time", {"fp32", {17, 1, 512, 8}});
        f.input("cache_last_channel_len", {"int32", {1}});
        addBandEncoder(f, recipe, "audio_signal", "audio_length", framesPerOutput);
        f.op("mul", {{"x", var("encoder")}, {"y", f32(1.0)}}, {"fp32", {1, bands, -1}}, "encoded_output");
        addCounter(f, "pre_cache", "new_pre_cache", {"fp32", {1, melBins, preCacheSize}});
        addCounter(f, "cache_last_channel", "new_cache_last_channel", {"fp32", {17, 1, 70, 512}});
        addCounter(f, "cache_last_time", "new_cache_last_time", {"fp32", {17, 1, 512, 8}});
        addCounter(f, "cache_last_channel_len", "new_cache_last_channel_len", {"int32", {1}});
        f.output("encoded_output").output("new_pre_cache").output("new_cache_last_channel").output("new_cache_last_time")
            .output("new_cache_last_channel_len");
        builder.write(folder);
    }
    const auto decoderBody = [&](FunctionBuilder& f, const std::string& outputName) {
        f.input("targets", {"int32", {1, 1}});
        f.input("h_in", {"fp32", recipe.stateShape});
        f.input("c_in", {"fp32", recipe.stateShape});
        addBandDecoderOutput(f, recipe, "targets", outputName);
        f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "h_out");
        f.op("mul", {{"x", var("c_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "c_out");
    };
    {
        ModelBuilder builder("decoder");
        auto& f = builder.function("main");
        const bool threeSteps = decoder == DecoderVariant::threeSteps;
        decoderBody(f, threeSteps ? "last_step" : "decoder");
        f.input("target_length", {"int32", {1}});
        if (threeSteps) {
            // Two empty steps before the real one: only the last step may feed the joint.
            f.op("mul", {{"x", var("last_step")}, {"y", f32(0.0)}}, {"fp32", {1, bands, 1}}, "empty_step");
            f.op("concat", {{"values", list({"empty_step", "empty_step", "last_step"})}, {"axis", i32(2)},
                            {"interleave", boolean(false)}},
                 {"fp32", {1, bands, 3}}, "decoder");
        }
        f.output("decoder");
        f.output("h_out").output("c_out");
        builder.write(folder);
    }
    {
        ModelBuilder builder("joint_decision");
        auto& f = builder.function("main");
        f.input("encoder_step", {"fp32", {1, bands, 1}});
        f.input("decoder_step", {"fp32", {1, bands, 1}});
        addBandJointLogits(f, recipe, "encoder_step", "decoder_step", joint == JointVariant::neverBlank);
        addArgmaxOutputs(f, recipe, joint == JointVariant::noTokenId ? "token" : "token_id");
        f.output(joint == JointVariant::noTokenId ? "token" : "token_id").output("token_prob");
        builder.write(folder);
    }
    if (fused) {
        ModelBuilder builder("decoder_joint_decision_fused");
        auto& f = builder.function("main");
        decoderBody(f, "decoder");
        f.input("encoder_step", {"fp32", {1, bands, 1}});
        addBandJointLogits(f, recipe, "encoder_step", "decoder");
        addArgmaxOutputs(f, recipe);
        f.output("token_id").output("h_out").output("c_out");
        builder.write(folder);
    }
    writeVocabulary(folder / "vocab.json", recipe);
}

// The English Nemotron recipe: the bands of `unified()` on plain log-mel features, blank 1024.
inline BandRecipe nemotronRecipe() {
    BandRecipe recipe = BandRecipe::unified();
    recipe.threshold = -14.5;
    recipe.scale = 2.0;
    return recipe;
}

enum class NemotronEncoderVariant { bands, zeros };

struct NemotronGeometry {
    int64_t preEncodeCache = 9;
    std::vector<int64_t> cacheChannelShape = {1, 24, 70, 1024};
    std::vector<int64_t> cacheTimeShape = {1, 24, 1024, 8};
};

// The English Nemotron set: encoder/encoder_int8 (the cached mel frames in front are skipped),
// decoder, joint, tokenizer.json; optionally the fused decoder_joint. No metadata.json.
inline void writeNemotronModels(const std::filesystem::path& folder, const BandRecipe& recipe,
                                const NemotronGeometry& geometry = {},
                                NemotronEncoderVariant encoder = NemotronEncoderVariant::bands,
                                JointVariant joint = JointVariant::normal, bool fused = false) {
    std::filesystem::create_directories(folder / "encoder");
    const int64_t bands = recipe.bands();
    {
        ModelBuilder builder("encoder_int8");
        auto& f = builder.function("main");
        f.input("mel", {"fp32", {1, melBins, -1}}, {{1, 1}, {melBins, melBins}, {1, -1}});
        f.input("mel_length", {"int32", {1}});
        f.input("cache_channel", {"fp32", geometry.cacheChannelShape});
        f.input("cache_time", {"fp32", geometry.cacheTimeShape});
        f.input("cache_len", {"int32", {1}});
        addBandEncoder(f, recipe, "mel", "mel_length", melFramesPerFrame, geometry.preEncodeCache);
        f.op("mul", {{"x", var("encoder")}, {"y", f32(encoder == NemotronEncoderVariant::zeros ? 0.0 : 1.0)}},
             {"fp32", {1, bands, -1}}, "encoded");
        addCounter(f, "cache_channel", "cache_channel_out", {"fp32", geometry.cacheChannelShape});
        addCounter(f, "cache_time", "cache_time_out", {"fp32", geometry.cacheTimeShape});
        addCounter(f, "cache_len", "cache_len_out", {"int32", {1}});
        f.output("encoded").output("cache_channel_out").output("cache_time_out").output("cache_len_out");
        builder.write(folder / "encoder");
    }
    const auto decoderBody = [&](FunctionBuilder& f) {
        f.input("token", {"int32", {1, 1}});
        f.input("token_length", {"int32", {1}});
        f.input("h_in", {"fp32", recipe.stateShape});
        f.input("c_in", {"fp32", recipe.stateShape});
        addBandDecoderOutput(f, recipe, "token");
        f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "h_out");
        f.op("mul", {{"x", var("c_in")}, {"y", f32(1.0)}}, {"fp32", recipe.stateShape}, "c_out");
    };
    {
        ModelBuilder builder("decoder");
        auto& f = builder.function("main");
        decoderBody(f);
        f.op("mul", {{"x", var("decoder")}, {"y", f32(1.0)}}, {"fp32", {1, bands, 1}}, "decoder_out");
        f.output("decoder_out").output("h_out").output("c_out");
        builder.write(folder);
    }
    {
        ModelBuilder builder("joint");
        auto& f = builder.function("main");
        f.input("encoder", {"fp32", {1, bands, 1}});
        f.input("decoder", {"fp32", {1, bands, 1}});
        addBandJointLogits(f, recipe, "encoder", "decoder", joint == JointVariant::neverBlank);
        f.output("logits");
        builder.write(folder);
    }
    if (fused) {
        ModelBuilder builder("decoder_joint");
        auto& f = builder.function("main");
        decoderBody(f);
        f.input("encoder", {"fp32", {1, bands, 1}});
        addBandJointLogits(f, recipe, "encoder", "decoder", joint == JointVariant::neverBlank);
        f.output("logits").output("h_out").output("c_out");
        builder.write(folder);
    }
    writeVocabulary(folder / "tokenizer.json", recipe);
}

// A script step: a band (0 for silence) held for a number of encoder frames.
struct Step {
    int64_t band = 0;
    int64_t frames = 0;
    double gain = 1.0;  // times toneAmplitude: the recipe's encoders hear the band, not the level
};

constexpr double toneAmplitude = 0.001;

// The steps one after another, each tone faded in and out with a raised cosine over its whole
// length so that its spectrum stays in its own bin.
inline std::vector<float> speak(const BandRecipe& recipe, const std::vector<Step>& steps) {
    std::vector<float> samples;
    for (const auto& step : steps) {
        const int64_t length = step.frames * frameSamples;
        const size_t at = samples.size();
        samples.resize(at + size_t(length), 0.0f);
        if (step.band == 0) continue;
        const double hz = binFrequency(recipe.bins[size_t(step.band - 1)]);
        for (int64_t i = 0; i < length; ++i) {
            const double envelope = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(length - 1));
            samples[at + size_t(i)] =
                float(step.gain * toneAmplitude * envelope * std::sin(2.0 * std::numbers::pi * hz * double(i) / sampleRate));
        }
    }
    return samples;
}

}  // namespace test_support::ml::band
