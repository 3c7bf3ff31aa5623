#include "kestrune/tts/neu_tts/tests/neu_tts_fixtures.hpp"

#include "tarvenic/tokenizers/byte_encoder.hpp"

namespace kestrune::tts::neu_tts_test {

namespace fs = std::filesystem;
using namespace test_support::ml;
using chatterbox_test::writeBytes;

nlohmann::json tokenizerDescription(const std::set<std::string>& without) {
    nlohmann::json vocab = nlohmann::json::object();
    for (int byte = 0; byte < 256; ++byte) vocab[tarvenic::tokenizers::byteEncoder()[size_t(byte)]] = byte;
    vocab["Hi"] = 256;
    nlohmann::json added = nlohmann::json::array();
    const std::pair<const char*, int64_t> specials[] = {{"<|TEXT_PROMPT_START|>", textPromptStart},
                                                        {"<|TEXT_PROMPT_END|>", textPromptEnd},
                                                        {"<|SPEECH_GENERATION_START|>", generationStart},
                                                        {"<|SPEECH_GENERATION_END|>", generationEnd},
                                                        {"<|ANGRY|>", 304},
                                                        {"<|DISGUSTED|>", 305},
                                                        {"<|FEARFUL|>", 306},
                                                        {"<|HAPPY|>", happyTag},
                                                        {"<|SAD|>", 308},
                                                        {"<|SURPRISED|>", 309},
                                                        {"<|speech_0|>", speech0}};
    for (const auto& [content, id] : specials) {
        if (!without.contains(content)) added.push_back({{"id", id}, {"content", content}, {"special", true}});
    }
    return {{"model", {{"type", "BPE"}, {"vocab", vocab}, {"merges", {"H i"}}}}, {"added_tokens", added}};
}

void writeReference(const fs::path& path, const std::vector<int64_t>& codes, const std::string& text) {
    writeBytes(path, nlohmann::json{{"codes", codes}, {"text", text}, {"speaker", "ignored"}}.dump());
}

void writeModels(const fs::path& folder, const Models& models) {
    const std::vector<int64_t> layer{4, 2048, 128};
    auto script = models.script;
    {
        ModelBuilder builder("LM-Prefill-T768-M2048-fp16");
        auto& f = builder.function("main");
        f.input("input_ids", {"int32", {1, 768}});
        f.input("input_len", {"int32", {1}});
        f.constant("first", {"int32", {1}}, {0});
        chatterbox_test::scriptedLogits(f, "first", script, "logits_last");
        f.output("logits_last");
        if (models.withKvV) {
            chatterbox_test::filledCaches(f, models.cacheLayers, layer, "fp16", 0.125);
        } else {
            f.op("fill", {{"shape", i32s({28, 4, 2048, 128})}, {"value", f16(0)}}, {"fp16", {28, 4, 2048, 128}},
                 "kv_k");
            f.output("kv_k");
        }
        builder.write(folder);
    }
    {
        ModelBuilder builder("LM-Decode-M2048-fp16-stateful");
        auto& f = builder.function("main");
        chatterbox_test::cacheStates(f, 28, layer);
        f.input("input_ids", {"int32", {1, 1}});
        f.input("cur_len", {"int32", {1}});
        f.op("sub", {{"x", var("cur_len")}, {"y", i32(script.contextLen - 1)}}, {"int32", {1}}, "index");
        chatterbox_test::scriptedLogits(f, "index", script, "logits32");
        f.op("cast", {{"x", var("logits32")}, {"dtype", str(models.logitsType)}},
             {models.logitsType, {1, script.vocab}}, "logits");
        f.output("logits");
        builder.write(folder);
    }
    ModelBuilder builder("NeuCodec-Decoder-fp16");
    auto& f = builder.function("main");
    f.input("codes", {"int32", {1, -1}}, {{1, 1}, {1, 2000}});
    f.op("cast", {{"x", var("codes")}, {"dtype", str("fp32")}}, {"fp32", {1, -1}}, "values");
    f.op("mul", {{"x", var("values")}, {"y", f32(0.001)}}, {"fp32", {1, -1}}, "scaled");
    f.op("expand_dims", {{"x", var("scaled")}, {"axes", i32s({-1})}}, {"fp32", {1, -1, 1}}, "column");
    f.op("tile", {{"x", var("column")}, {"reps", i32s({1, 1, 480})}}, {"fp32", {1, -1, 480}}, "held");
    f.op("reshape", {{"x", var("held")}, {"shape", i32s({1, -1})}}, {"fp32", {1, -1}}, "audio32");
    f.op("cast", {{"x", var("audio32")}, {"dtype", str(models.audioType)}}, {models.audioType, {1, -1}}, "audio");
    f.output("audio");
    builder.write(folder);
}

void writeRepository(const fs::path& repoDir, const Models& models) {
    fs::create_directories(repoDir);
    writeModels(repoDir, models);
    writeBytes(repoDir / "tokenizer.json", tokenizerDescription().dump());
    for (const char* speaker : {"emily", "paul", "sophie", "steven"}) {
        writeReference(repoDir / "samples" / (std::string(speaker) + ".json"), {1, 2, 3}, "Hi");
    }
}

}  // namespace kestrune::tts::neu_tts_test
