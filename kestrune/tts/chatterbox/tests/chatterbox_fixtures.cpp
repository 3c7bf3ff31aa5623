#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/ml/float16.hpp"
#include "tarvenic/tokenizers/byte_encoder.hpp"

namespace kestrune::tts::chatterbox_test {

namespace fs = std::filesystem;
using namespace test_support::ml;

std::string safetensors(const std::vector<FixtureTensor>& tensors) {
    nlohmann::json header = {{"__metadata__", {{"format", "pt"}}}};
    std::string data;
    for (const auto& t : tensors) {
        // Written in bulk: the Nano text table alone is 38.6 million values.
        std::string bytes;
        if (t.dtype == "F16") {
            bytes.resize(t.values.size() * 2);
            platform::ml::convertFloatToHalf(t.values.data(), reinterpret_cast<uint16_t*>(bytes.data()), t.values.size());
        } else if (t.dtype == "I32") {
            std::vector<int32_t> integers(t.values.begin(), t.values.end());
            bytes.assign(reinterpret_cast<const char*>(integers.data()), integers.size() * 4);
        } else {
            bytes.assign(reinterpret_cast<const char*>(t.values.data()), t.values.size() * 4);
        }
        header[t.name] = {
            {"dtype", t.dtype}, {"shape", t.shape}, {"data_offsets", {data.size(), data.size() + bytes.size()}}};
        data += bytes;
    }
    const std::string text = header.dump();
    const uint64_t length = text.size();
    return std::string(reinterpret_cast<const char*>(&length), 8) + text + data;
}

std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

FixtureTensor zeros(const std::string& name, std::vector<int64_t> shape, const std::string& dtype) {
    int64_t count = 1;
    for (int64_t d : shape) count *= d;
    return {name, dtype, std::move(shape), std::vector<float>(size_t(count), 0.0f)};
}

void writeVoice(const fs::path& path, int64_t condRows, int64_t width, int64_t promptTokens, int64_t promptFrames,
                int64_t embeddingSize) {
    if (promptFrames < 0) promptFrames = 2 * promptTokens;
    FixtureTensor tokens{"prompt_token", "I32", {promptTokens}, {}};
    for (int64_t k = 0; k < promptTokens; ++k) tokens.values.push_back(float(k + 1));
    FixtureTensor feat = zeros("prompt_feat", {1, promptFrames, 80}, "F32");
    for (size_t k = 0; k < feat.values.size(); ++k) feat.values[k] = float(k % 7) * 0.25f;
    writeBytes(path, safetensors({zeros("t3_cond_emb", {1, condRows, width}), tokens, feat,
                                  zeros("embedding", {1, embeddingSize}, "F32")}));
}

void scriptedLogits(FunctionBuilder& f, const std::string& index, const TokenScript& script,
                    const std::string& result) {
    const TensorType one{"int32", {1}};
    f.op("mod", {{"x", var(index)}, {"y", i32(2)}}, one, result + "_parity");
    f.op("add", {{"x", var(result + "_parity")}, {"y", i32(script.firstCode)}}, one, result + "_code");
    f.op("greater_equal", {{"x", var(index)}, {"y", i32(script.stopAfter)}}, {"bool", {1}}, result + "_stops");
    f.op("select", {{"cond", var(result + "_stops")}, {"a", i32(script.stopToken)}, {"b", var(result + "_code")}}, one,
         result + "_token");
    f.op("one_hot",
         {{"indices", var(result + "_token")},
          {"one_hot_vector_size", i32(script.vocab)},
          {"axis", i32(-1)},
          {"on_value", f32(script.margin)},
          {"off_value", f32(0)}},
         {"fp32", {1, script.vocab}}, result + "_row");
    f.op("tile", {{"x", var(result + "_row")}, {"reps", i32s({script.rows, 1})}}, {"fp32", {script.rows, script.vocab}},
         result);
}

void filledCaches(FunctionBuilder& f, int64_t layers, const std::vector<int64_t>& layerShape, const std::string& dtype,
                  double value) {
    std::vector<int64_t> shape{layers};
    shape.insert(shape.end(), layerShape.begin(), layerShape.end());
    for (const char* name : {"kv_k", "kv_v"}) {
        f.op("fill", {{"shape", i32s(shape)}, {"value", dtype == "fp16" ? f16(value) : f32(value)}}, {dtype, shape},
             name);
        f.output(name);
    }
}

void cacheStates(FunctionBuilder& f, int64_t layers, const std::vector<int64_t>& layerShape) {
    for (int64_t l = 0; l < layers; ++l) {
        f.state("kv_k_" + std::to_string(l), {"fp16", layerShape});
        f.state("kv_v_" + std::to_string(l), {"fp16", layerShape});
    }
}

void writeChatterboxTokenModels(const fs::path& folder, const TokenScript& script) {
    const std::vector<int64_t> layer{2, 16, 1024, 64};
    {
        ModelBuilder builder("T3-Prefill-T256-M1024-fp16");
        auto& f = builder.function("main");
        f.input("inputs_embeds", {"fp32", {2, 256, 1024}});
        f.input("input_len", {"int32", {1}});
        f.constant("first", {"int32", {1}}, {0});
        scriptedLogits(f, "first", script, "logits");
        f.output("logits");
        f.op("fill", {{"shape", i32s({3, 2, 1024})}, {"value", f32(0)}}, {"fp32", {3, 2, 1024}}, "align_attn");
        f.output("align_attn");
        filledCaches(f, 30, layer, "fp16", 0.25);
        builder.write(folder);
    }
    ModelBuilder builder("T3-Decode-M1024-fp16-stateful");
    auto& f = builder.function("main");
    cacheStates(f, 30, layer);
    f.input("inputs_embeds", {"fp32", {2, 1, 1024}});
    f.input("cur_len", {"int32", {1}});
    f.op("sub", {{"x", var("cur_len")}, {"y", i32(script.contextLen - 1)}}, {"int32", {1}}, "index");
    scriptedLogits(f, "index", script, "logits");
    f.output("logits");
    f.op("fill", {{"shape", i32s({3, 1024})}, {"value", f32(0)}}, {"fp32", {3, 1024}}, "align_attn");
    f.output("align_attn");
    builder.write(folder);
}

void writeFlowModel(const fs::path& folder, const std::string& name, int64_t tokenBucket) {
    const int64_t frames = 2 * tokenBucket;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("tokens", {"int32", {1, tokenBucket}});
    f.input("token_len", {"int32", {1}});
    f.input("prompt_len", {"int32", {1}});
    f.input("prompt_feat", {"fp32", {1, frames, 80}});
    f.input("embedding", {"fp32", {1, 192}});
    f.input("z", {"fp32", {1, 80, frames}});
    std::vector<double> ramp(size_t(80 * frames));
    for (int64_t c = 0; c < 80; ++c) {
        for (int64_t t = 0; t < frames; ++t) ramp[size_t(c * frames + t)] = double(c * 10000 + t);
    }
    f.weight("ramp", {"fp32", {1, 80, frames}}, ramp);
    f.op("mul", {{"x", var("z")}, {"y", f32(0.5)}}, {"fp32", {1, 80, frames}}, "half_z");
    f.op("add", {{"x", var("half_z")}, {"y", var("ramp")}}, {"fp32", {1, 80, frames}}, "mel");
    f.output("mel");
    builder.write(folder);
}

void writeVocoderModel(const fs::path& folder, const std::string& name, int64_t tokenBucket) {
    const int64_t frames = 2 * tokenBucket, length = frames * 480;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("mel", {"fp32", {1, 80, frames}});
    f.input("phase_vec", {"fp32", {1, 9, 1}});
    f.input("noise", {"fp32", {1, 9, length}});
    f.op("slice_by_size", {{"x", var("mel")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, 1, frames})}},
         {"fp32", {1, 1, frames}}, "band0");
    f.op("reshape", {{"x", var("band0")}, {"shape", i32s({frames, 1})}}, {"fp32", {frames, 1}}, "column");
    f.op("tile", {{"x", var("column")}, {"reps", i32s({1, 480})}}, {"fp32", {frames, 480}}, "held2");
    f.op("reshape", {{"x", var("held2")}, {"shape", i32s({1, length})}}, {"fp32", {1, length}}, "held");
    f.op("slice_by_size", {{"x", var("noise")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, 1, length})}},
         {"fp32", {1, 1, length}}, "noise0");
    f.op("reshape", {{"x", var("noise0")}, {"shape", i32s({1, length})}}, {"fp32", {1, length}}, "noise_row");
    f.op("mul", {{"x", var("noise_row")}, {"y", f32(0.01)}}, {"fp32", {1, length}}, "scaled");
    f.op("add", {{"x", var("held")}, {"y", var("scaled")}}, {"fp32", {1, length}}, "audio");
    f.output("audio");
    builder.write(folder);
}

void writeChatterboxTables(const fs::path& path, int64_t textRows) {
    writeBytes(path, safetensors({zeros("text_emb", {textRows, 1024}), zeros("speech_emb", {8194, 1024}),
                                  zeros("text_pos_emb", {256, 1024}), zeros("speech_pos_emb", {1024, 1024})}));
}

void writeGraphemeTokenizer(const fs::path& path) {
    const nlohmann::json description = {
        {"model",
         {{"vocab", {{"[UNK]", 1}, {"[en]", 2}, {"[SPACE]", 3}, {"h", 4}, {"i", 5}, {"hi", 6}, {".", 7}}},
          {"merges", {"h i"}}}},
        {"added_tokens", {{{"id", 2}, {"content", "[en]"}}, {{"id", 3}, {"content", "[SPACE]"}}}}};
    writeBytes(path, description.dump());
}

void writeChatterboxRepository(const fs::path& repoDir, const TokenScript& script, int64_t promptTokens) {
    fs::create_directories(repoDir);
    writeChatterboxTokenModels(repoDir, script);
    writeFlowModel(repoDir, "Flow-N500-fp16", 500);
    writeVocoderModel(repoDir, "HiFT-T1000-fp16", 500);
    writeChatterboxTables(repoDir / "tables/tables.safetensors");
    writeVoice(repoDir / "tables/voice-default.safetensors", 34, 1024, promptTokens);
    writeGraphemeTokenizer(repoDir / "tokenizer/grapheme_mtl_merged_expanded_v1.json");
}

void writeNanoTokenModels(const fs::path& folder, const TokenScript& script) {
    const std::vector<int64_t> layer{1, 12, 1536, 64};
    {
        ModelBuilder builder("T3Nano-Prefill-T512-M1536-fp16");
        auto& f = builder.function("main");
        f.input("inputs_embeds", {"fp32", {1, 512, 768}});
        f.input("input_len", {"int32", {1}});
        f.constant("first", {"int32", {1}}, {0});
        scriptedLogits(f, "first", script, "logits");
        f.output("logits");
        filledCaches(f, 12, layer, "fp16", 0.5);
        builder.write(folder);
    }
    ModelBuilder builder("T3Nano-Decode-M1536-fp16-stateful");
    auto& f = builder.function("main");
    cacheStates(f, 12, layer);
    f.input("inputs_embeds", {"fp32", {1, 1, 768}});
    f.input("cur_len", {"int32", {1}});
    f.op("sub", {{"x", var("cur_len")}, {"y", i32(script.contextLen - 1)}}, {"int32", {1}}, "index");
    scriptedLogits(f, "index", script, "logits");
    f.output("logits");
    builder.write(folder);
}

void writeNanoTables(const fs::path& path, int64_t textRows, int64_t width) {
    writeBytes(path, safetensors({zeros("text_emb", {textRows, width}), zeros("speech_emb", {6563, width})}));
}

void writeNanoTokenizer(const fs::path& tokenizerFolder) {
    nlohmann::json vocab = nlohmann::json::object();
    for (int byte = 0; byte < 256; ++byte) vocab[tarvenic::tokenizers::byteEncoder()[size_t(byte)]] = byte;
    vocab["Hi"] = 256;
    writeBytes(tokenizerFolder / "vocab.json", vocab.dump());
    writeBytes(tokenizerFolder / "merges.txt", "#version: 0.2\nH i\n");
    writeBytes(tokenizerFolder / "added_tokens.json", R"({"<|endoftext|>": 50256})");
}

void writeNanoRepository(const fs::path& repoDir, const TokenScript& script, bool extended, int64_t promptTokens) {
    fs::create_directories(repoDir);
    writeNanoTokenModels(repoDir, script);
    writeFlowModel(repoDir, "FlowMean-N500-fp16", 500);
    writeVocoderModel(repoDir, "HiFT-T1000-fp16", 500);
    if (extended) {
        writeFlowModel(repoDir, "FlowMean-N1000-fp16", 1000);
        writeVocoderModel(repoDir, "HiFT-T2000-fp16", 1000);
    }
    writeNanoTables(repoDir / "tables/tables.safetensors");
    writeVoice(repoDir / "tables/voice-default.safetensors", 34, 768, promptTokens);
    writeNanoTokenizer(repoDir / "tokenizer");
}

}  // namespace kestrune::tts::chatterbox_test
