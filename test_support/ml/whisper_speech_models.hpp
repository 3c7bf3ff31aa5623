#pragma once
// A tiny Whisper that "hears" five words: real compiled models of the engine's contract and
// a matching byte-level tokenizer, for tests that run the whole engine (and the application's
// Whisper road) over audio made of tone bursts.
//
//   using namespace test_support::ml::whisper::speech;
//   writeModelFolder(dir / "openai_whisper-large-v3-v20240930_turbo_632MB");
//   auto [tokenizerJson, configJson] = tokenizerFiles();
//   auto samples = burstAudio();   // 4 s: five bursts, one per word
//
// MelSpectrogram: "audio" [480000] -> log10(mean square + 1e-10) per 160-sample frame, in both
// of its two bands; a breaking one fails its run (an index out of range) on a window whose
// loudest sample reaches its limit, as a model that breaks on some input does. AudioEncoder: per 20 ms frame (the larger of two mel frames) channel 0 is e,
// a 0/1 sound flag, channel 1 is b, the number of rising edges of e so far; 382 more zero
// channels. TextDecoder (V 51866, so the engine takes it for large-v3): at position p (counted
// from its caches) logits 20 at the id of script token p + 1, else 0; its alignment row is the
// softmax over frames of 8(1 - 2s)e - 8(b - k)^2 for the token it predicts, where k numbers the
// latest word at or before that token and s is 1 for special tokens: a word looks at its own
// burst, a special token at the silence after the latest word.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/whisper_models.hpp"

namespace test_support::ml::whisper::speech {

constexpr int64_t windowSamples = 480000;
constexpr int64_t melFrames = 3000;
constexpr int64_t encoderFrames = 1500;
constexpr int64_t embedSize = 384;
constexpr int64_t vocabulary = 51866;
constexpr int64_t sequenceLength = 224;

// The five words and their bursts (seconds).
inline const std::vector<std::string>& words() {
    static const std::vector<std::string> value{" Hello", " world", " how", " are", " you"};
    return value;
}
inline const std::vector<std::pair<double, double>>& bursts() {
    static const std::vector<std::pair<double, double>> value{
        {0.20, 0.60}, {0.70, 1.10}, {1.40, 1.70}, {1.80, 2.10}, {2.30, 2.80}};
    return value;
}

// 4.0 s at 16 kHz: 440 Hz bursts of amplitude 0.5, silence elsewhere.
inline std::vector<float> burstAudio() {
    std::vector<float> samples(64000, 0.0f);
    for (const auto& [start, end] : bursts()) {
        for (auto i = static_cast<size_t>(std::lround(start * 16000)); i < static_cast<size_t>(std::lround(end * 16000));
             ++i) {
            samples[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * double(i) / 16000.0));
        }
    }
    return samples;
}

// Token ids of the tokenizer below.
struct Ids {
    int64_t word[5];
    int64_t endOfText, startOfTranscript, english, french, translate, transcribe, startOfPrevious, noSpeech,
        noTimestamps, timeBegin;  // timeBegin: "<|0.00|>"; "<|t|>" is timeBegin + t / 0.02
};

// Byte-level BPE: the 256 byte tokens in the byte encoder's order, merges that make each word
// one token, then the special tokens, the timestamps last.
struct Tokenizer {
    std::string json;
    std::string config;
    Ids ids;
};

inline Tokenizer tokenizer() {
    // The byte encoder: printable bytes stand for themselves, the others map past U+0100.
    std::vector<int> order;
    for (int b = 33; b <= 126; ++b) order.push_back(b);
    for (int b = 161; b <= 172; ++b) order.push_back(b);
    for (int b = 174; b <= 255; ++b) order.push_back(b);
    std::vector<std::string> symbol(256);
    auto utf8 = [](int code) {
        std::string text;
        if (code < 0x80) {
            text += char(code);
        } else {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        }
        return text;
    };
    std::vector<bool> printable(256, false);
    for (int b : order) printable[size_t(b)] = true;
    int extra = 0;
    for (int b = 0; b < 256; ++b) {
        if (!printable[size_t(b)]) order.push_back(b);
    }
    for (int b = 0; b < 256; ++b) symbol[size_t(b)] = printable[size_t(b)] ? utf8(b) : std::string();
    for (int b = 0; b < 256; ++b) {
        if (!printable[size_t(b)]) symbol[size_t(b)] = utf8(256 + extra++);
    }

    nlohmann::json vocab = nlohmann::json::object();
    int64_t next = 0;
    for (int b : order) vocab[symbol[size_t(b)]] = next++;
    nlohmann::json merges = nlohmann::json::array();
    Tokenizer result;
    for (size_t w = 0; w < words().size(); ++w) {
        std::string merged = symbol[' '];
        for (size_t i = 1; i < words()[w].size(); ++i) {
            const std::string piece = symbol[size_t(static_cast<unsigned char>(words()[w][i]))];
            merges.push_back(merged + " " + piece);
            merged += piece;
            vocab[merged] = next++;
        }
        result.ids.word[w] = next - 1;
    }

    nlohmann::json added = nlohmann::json::array();
    auto special = [&](const std::string& content) {
        const int64_t id = next++;
        added.push_back({{"id", id}, {"content", content}, {"special", true}, {"lstrip", false}, {"rstrip", false},
                         {"normalized", false}, {"single_word", false}});
        vocab[content] = id;
        return id;
    };
    Ids& ids = result.ids;
    ids.endOfText = special("<|endoftext|>");
    ids.startOfTranscript = special("<|startoftranscript|>");
    ids.english = special("<|en|>");
    ids.french = special("<|fr|>");
    ids.translate = special("<|translate|>");
    ids.transcribe = special("<|transcribe|>");
    ids.startOfPrevious = special("<|startofprev|>");
    ids.noSpeech = special("<|nospeech|>");
    ids.noTimestamps = special("<|notimestamps|>");
    for (int step = 0; step <= 1500; ++step) {
        char text[32];
        std::snprintf(text, sizeof text, "<|%.2f|>", step * 0.02);
        const int64_t id = special(text);
        if (step == 0) ids.timeBegin = id;
    }
    const nlohmann::json byteLevel = {{"type", "ByteLevel"}, {"add_prefix_space", false}, {"trim_offsets", true}};
    const nlohmann::json description = {
        {"version", "1.0"},
        {"added_tokens", added},
        {"normalizer", nullptr},
        {"pre_tokenizer", byteLevel},
        {"post_processor", nullptr},
        {"decoder", byteLevel},
        {"model",
         {{"type", "BPE"}, {"dropout", nullptr}, {"unk_token", "<|endoftext|>"}, {"vocab", vocab}, {"merges", merges}}},
    };
    result.json = description.dump();
    result.config = nlohmann::json{{"tokenizer_class", "WhisperTokenizer"}, {"unk_token", "<|endoftext|>"}}.dump();
    return result;
}

// What the decoder says, token by token, and which word each token belongs with.
struct Script {
    std::vector<int64_t> tokens;  // from the start of transcript on
    std::vector<double> special;  // s of each token
    std::vector<double> word;     // k of each token
};

inline Script script(const Ids& ids) {
    const auto time = [&](double seconds) { return ids.timeBegin + std::llround(seconds / 0.02); };
    Script result;
    result.tokens = {ids.startOfTranscript, ids.english, ids.transcribe, time(0.0), ids.word[0], ids.word[1],
                     time(1.2),           time(1.2),   ids.word[2],    ids.word[3], ids.word[4], time(3.0),
                     ids.endOfText};
    double latest = 0;
    for (auto token : result.tokens) {
        const bool isSpecial = token >= ids.endOfText;
        for (int w = 0; w < 5; ++w) {
            if (token == ids.word[w]) latest = w + 1;
        }
        result.special.push_back(isSpecial ? 1.0 : 0.0);
        result.word.push_back(latest);
    }
    return result;
}

inline std::filesystem::path writeMelSpectrogram(const std::filesystem::path& parent,
                                                 std::optional<double> breaksAtPeak = std::nullopt) {
    ModelBuilder builder("MelSpectrogram");
    auto& f = builder.function("main");
    f.input("audio", {"fp32", {windowSamples}});
    f.op("reshape", {{"x", var("audio")}, {"shape", i32s({melFrames, 160})}}, {"fp32", {melFrames, 160}}, "frames");
    f.op("square", {{"x", var("frames")}}, {"fp32", {melFrames, 160}}, "squares");
    f.op("reduce_mean", {{"x", var("squares")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}},
         {"fp32", {melFrames}}, "power");
    std::string power = "power";
    if (breaksAtPeak) {
        // floor(peak / limit) indexes a one-element table: 1 and above are out of range.
        f.op("reduce_max", {{"x", var("audio")}, {"axes", i32s({0})}, {"keep_dims", boolean(true)}}, {"fp32", {1}},
             "peak");
        f.op("real_div", {{"x", var("peak")}, {"y", f32(*breaksAtPeak)}}, {"fp32", {1}}, "peak_share");
        f.op("floor", {{"x", var("peak_share")}}, {"fp32", {1}}, "peak_whole");
        f.op("cast", {{"x", var("peak_whole")}, {"dtype", str("int32")}}, {"int32", {1}}, "peak_index");
        f.constant("one_entry", {"fp32", {1}}, {0.0});
        f.op("gather", {{"x", var("one_entry")}, {"indices", var("peak_index")}, {"axis", i32(0)}}, {"fp32", {1}},
             "nothing");
        f.op("add", {{"x", var("power")}, {"y", var("nothing")}}, {"fp32", {melFrames}}, "checked_power");
        power = "checked_power";
    }
    f.op("add", {{"x", var(power)}, {"y", f32(1e-10)}}, {"fp32", {melFrames}}, "floored");
    f.op("log", {{"x", var("floored")}}, {"fp32", {melFrames}}, "natural");
    f.op("mul", {{"x", var("natural")}, {"y", f32(1.0 / std::log(10.0))}}, {"fp32", {melFrames}}, "decimal");
    f.op("reshape", {{"x", var("decimal")}, {"shape", i32s({1, 1, 1, melFrames})}}, {"fp32", {1, 1, 1, melFrames}},
         "band");
    f.op("concat", {{"values", list({"band", "band"})}, {"axis", i32(1)}}, {"fp32", {1, 2, 1, melFrames}}, "bands");
    f.op("cast", {{"x", var("bands")}, {"dtype", str("fp16")}}, {"fp16", {1, 2, 1, melFrames}},
         "melspectrogram_features");
    f.output("melspectrogram_features");
    return builder.write(parent);
}

inline std::filesystem::path writeAudioEncoder(const std::filesystem::path& parent) {
    constexpr int64_t F = encoderFrames;
    ModelBuilder builder("AudioEncoder");
    auto& f = builder.function("main");
    f.input("melspectrogram_features", {"fp16", {1, 2, 1, melFrames}});
    f.op("slice_by_index",
         {{"x", var("melspectrogram_features")}, {"begin", i32s({0, 0, 0, 0})}, {"end", i32s({1, 1, 1, melFrames})}},
         {"fp16", {1, 1, 1, melFrames}}, "band");
    f.op("cast", {{"x", var("band")}, {"dtype", str("fp32")}}, {"fp32", {1, 1, 1, melFrames}}, "band_f");
    f.op("reshape", {{"x", var("band_f")}, {"shape", i32s({F, 2})}}, {"fp32", {F, 2}}, "pairs");
    f.op("reduce_max", {{"x", var("pairs")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {F}},
         "level");
    f.op("add", {{"x", var("level")}, {"y", f32(5.0)}}, {"fp32", {F}}, "above");
    f.op("mul", {{"x", var("above")}, {"y", f32(10.0)}}, {"fp32", {F}}, "steep");
    f.op("sigmoid", {{"x", var("steep")}}, {"fp32", {F}}, "sound");
    // Rising edges: the positive part of e - e shifted by one frame, summed so far.
    f.op("slice_by_index", {{"x", var("sound")}, {"begin", i32s({0})}, {"end", i32s({F - 1})}}, {"fp32", {F - 1}},
         "earlier");
    f.op("fill", {{"shape", i32s({1})}, {"value", f32(0.0)}}, {"fp32", {1}}, "before_start");
    f.op("concat", {{"values", list({"before_start", "earlier"})}, {"axis", i32(0)}}, {"fp32", {F}}, "previous");
    f.op("sub", {{"x", var("sound")}, {"y", var("previous")}}, {"fp32", {F}}, "change");
    f.op("relu", {{"x", var("change")}}, {"fp32", {F}}, "rise");
    f.op("cumsum", {{"x", var("rise")}, {"axis", i32(0)}}, {"fp32", {F}}, "edges");
    f.op("reshape", {{"x", var("sound")}, {"shape", i32s({1, 1, 1, F})}}, {"fp32", {1, 1, 1, F}}, "e");
    f.op("reshape", {{"x", var("edges")}, {"shape", i32s({1, 1, 1, F})}}, {"fp32", {1, 1, 1, F}}, "b");
    f.op("fill", {{"shape", i32s({1, embedSize - 2, 1, F})}, {"value", f32(0.0)}}, {"fp32", {1, embedSize - 2, 1, F}},
         "rest");
    f.op("concat", {{"values", list({"e", "b", "rest"})}, {"axis", i32(1)}}, {"fp32", {1, embedSize, 1, F}}, "embeds");
    f.op("cast", {{"x", var("embeds")}, {"dtype", str("fp16")}}, {"fp16", {1, embedSize, 1, F}},
         "encoder_output_embeds");
    f.output("encoder_output_embeds");
    return builder.write(parent);
}

// `V` 51864 makes an English-only model.
inline std::filesystem::path writeTextDecoder(const std::filesystem::path& parent, const Script& said,
                                              int64_t V = vocabulary) {
    constexpr int64_t E = 8, S = sequenceLength, F = encoderFrames;
    const auto last = static_cast<int64_t>(said.tokens.size()) - 1;
    ModelBuilder builder("TextDecoder");
    auto& f = builder.function("main");
    decoderInputs(f, E, S, embedSize, F);
    decoderPosition(f, S);

    // The token this step predicts: script[p + 1], the end token once the script is through.
    std::vector<double> predicted, special, word;
    for (int64_t p = 0; p < last; ++p) {
        predicted.push_back(double(said.tokens[size_t(p + 1)]));
        special.push_back(said.special[size_t(p + 1)]);
        word.push_back(said.word[size_t(p + 1)]);
    }
    f.op("minimum", {{"x", var("position")}, {"y", i32(last - 1)}}, {"int32", {1}}, "row");
    f.constant("predicted_tokens", {"int32", {last}}, predicted);
    f.constant("special_flags", {"fp32", {last}}, special);
    f.constant("word_numbers", {"fp32", {last}}, word);
    f.op("gather", {{"x", var("predicted_tokens")}, {"indices", var("row")}, {"axis", i32(0)}},
         {"int32", {1}}, "next_token");
    f.op("one_hot",
         {{"indices", var("next_token")}, {"one_hot_vector_size", i32(V)}, {"axis", i32(-1)},
          {"on_value", f32(20.0)}, {"off_value", f32(0.0)}},
         {"fp16", {1, V}}, "logits_row");
    f.op("reshape", {{"x", var("logits_row")}, {"shape", i32s({1, 1, V})}}, {"fp16", {1, 1, V}}, "logits");
    decoderCacheUpdates(f, E);

    f.op("gather", {{"x", var("special_flags")}, {"indices", var("row")}, {"axis", i32(0)}},
         {"fp32", {1}}, "s");
    f.op("gather", {{"x", var("word_numbers")}, {"indices", var("row")}, {"axis", i32(0)}},
         {"fp32", {1}}, "k");
    for (const auto& [channel, name] : {std::pair<int64_t, const char*>{0, "e"}, {1, "b"}}) {
        const std::string sliced = std::string(name) + "_slice", wide = std::string(name) + "_f";
        f.op("slice_by_index",
             {{"x", var("encoder_output_embeds")}, {"begin", i32s({0, channel, 0, 0})},
              {"end", i32s({1, channel + 1, 1, F})}},
             {"fp16", {1, 1, 1, F}}, sliced);
        f.op("cast", {{"x", var(sliced)}, {"dtype", str("fp32")}}, {"fp32", {1, 1, 1, F}}, wide);
        f.op("reshape", {{"x", var(wide)}, {"shape", i32s({1, F})}}, {"fp32", {1, F}}, name);
    }
    f.op("mul", {{"x", var("s")}, {"y", f32(-16.0)}}, {"fp32", {1}}, "s_scaled");
    f.op("add", {{"x", var("s_scaled")}, {"y", f32(8.0)}}, {"fp32", {1}}, "sound_weight");
    f.op("mul", {{"x", var("e")}, {"y", var("sound_weight")}}, {"fp32", {1, F}}, "sound_term");
    f.op("sub", {{"x", var("b")}, {"y", var("k")}}, {"fp32", {1, F}}, "word_distance");
    f.op("square", {{"x", var("word_distance")}}, {"fp32", {1, F}}, "word_distance2");
    f.op("mul", {{"x", var("word_distance2")}, {"y", f32(8.0)}}, {"fp32", {1, F}}, "word_term");
    f.op("sub", {{"x", var("sound_term")}, {"y", var("word_term")}}, {"fp32", {1, F}}, "score");
    f.op("softmax", {{"x", var("score")}, {"axis", i32(-1)}}, {"fp32", {1, F}}, "attention");
    f.op("cast", {{"x", var("attention")}, {"dtype", str("fp16")}}, {"fp16", {1, F}}, "alignment_heads_weights");

    f.output("logits");
    f.output("key_cache_updates");
    f.output("value_cache_updates");
    f.output("alignment_heads_weights");
    return builder.write(parent);
}

// tokenizer.json and tokenizer_config.json into `folder` (created); returns their ids.
inline Ids writeTokenizer(const std::filesystem::path& folder) {
    const auto words = tokenizer();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "tokenizer.json") << words.json;
    std::ofstream(folder / "tokenizer_config.json") << words.config;
    return words.ids;
}

// The three models into `folder` (created); the mel model breaks as above when given a limit.
inline void writeModelFolder(const std::filesystem::path& folder, const Ids& ids, int64_t V = vocabulary,
                             std::optional<double> breaksAtPeak = std::nullopt) {
    std::filesystem::create_directories(folder);
    writeMelSpectrogram(folder, breaksAtPeak);
    writeAudioEncoder(folder);
    writeTextDecoder(folder, script(ids), V);
}

}  // namespace test_support::ml::whisper::speech
