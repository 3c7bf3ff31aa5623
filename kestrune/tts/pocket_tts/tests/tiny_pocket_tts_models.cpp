#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kestrune/tts/pocket_tts/tests/sentence_piece_model_writer.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::tiny_pocket_tts {

namespace {

using namespace test_support::ml;

const TensorType cacheType{"fp32", {2, 1, 512, 16, 64}};
const TensorType positionType{"fp32", {1}};
// An end-of-speech position no cache reaches.
constexpr int64_t neverEnds = 1000000;

// Cache and position inputs and outputs of every layer, the cache moved by `shift`
// ([1, 1, 1] or none) and the position by `advance` ([1]).
void layerIO(FunctionBuilder& f, int64_t layers, const std::string& shift, const std::string& advance) {
    for (int64_t l = 0; l < layers; ++l) {
        std::string n = std::to_string(l);
        f.input("cache" + n, cacheType).input("position" + n, positionType);
        std::string cacheOut = "new_cache_" + std::to_string(2 * l + 1) + "_kv", positionOut = "new_position" + n;
        if (shift.empty()) {
            f.op("identity", {{"x", var("cache" + n)}}, cacheType, cacheOut);
        } else {
            f.op("add", {{"x", var("cache" + n)}, {"y", var(shift)}}, cacheType, cacheOut);
        }
        f.op("add", {{"x", var("position" + n)}, {"y", var(advance)}}, positionType, positionOut);
        f.output(cacheOut).output(positionOut);
    }
}

std::filesystem::path conditioning(const std::filesystem::path& dir, int64_t layers, int64_t rows, bool block) {
    ModelBuilder mb(block ? "CondPrefill" : "CondStep");
    auto& f = mb.function();
    f.input("conditioning", {"fp32", {1, rows, 1024}});
    if (block) {
        f.input("valid_len", positionType);
    } else {
        f.constant("one", positionType, {1});
    }
    f.op("reduce_sum", {{"x", var("conditioning")}, {"axes", i32s({1, 2})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1, 1}}, "fed");
    layerIO(f, layers, "fed", block ? "valid_len" : "one");
    return mb.write(dir);
}

}  // namespace

std::filesystem::path writeCondPrefill(const std::filesystem::path& dir, int64_t layers) { return conditioning(dir, layers, 256, true); }

std::filesystem::path writeCondStep(const std::filesystem::path& dir, int64_t layers) { return conditioning(dir, layers, 1, false); }

namespace {

std::filesystem::path flowLMStep(const std::filesystem::path& dir, int64_t layers, bool neuralEngineForm,
                                 std::optional<int64_t> eosPosition) {
    ModelBuilder mb("FlowLMStep");
    auto& f = mb.function();
    f.input("sequence", {"fp32", {1, 1, 32}});
    if (!neuralEngineForm) f.input("bos_emb", {"fp32", {32}});
    f.constant("one", positionType, {1});
    std::string eos = neuralEngineForm ? "is_eos" : "eos_logit";
    f.op("tile", {{"x", var("sequence")}, {"reps", i32s({1, 1, 32})}}, {"fp32", {1, 1, 1024}}, "transformer_out");
    if (eosPosition) {
        f.op("sub", {{"x", var("position0")}, {"y", f32(double(*eosPosition) + 3.5)}}, positionType, "eos_flat");
        f.op("reshape", {{"x", var("eos_flat")}, {"shape", i32s({1, 1, 1})}}, {"fp32", {1, 1, 1}}, eos);
    } else {
        f.op("slice_by_size", {{"x", var("sequence")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, 1, 1})}},
             {"fp32", {1, 1, 1}}, eos);
    }
    f.output("transformer_out").output(eos);
    if (!neuralEngineForm) {
        layerIO(f, layers, "", "one");
        return mb.write(dir);
    }
    const TensorType half{"fp32", {1, 512, 16, 64}};
    for (int64_t l = 0; l < layers; ++l) {
        std::string n = std::to_string(l);
        f.input("k_cache" + n, half).input("v_cache" + n, half).input("position" + n, positionType);
        f.op("identity", {{"x", var("k_cache" + n)}}, half, "new_k_cache" + n);
        f.op("add", {{"x", var("v_cache" + n)}, {"y", f32(1)}}, half, "new_v_cache" + n);
        f.op("add", {{"x", var("position" + n)}, {"y", var("one")}}, positionType, "new_position" + n);
        f.output("new_k_cache" + n).output("new_v_cache" + n).output("new_position" + n);
    }
    return mb.write(dir);
}

}  // namespace

std::filesystem::path writeFlowLMStep(const std::filesystem::path& dir, int64_t layers, bool neuralEngineForm) {
    return flowLMStep(dir, layers, neuralEngineForm, std::nullopt);
}

std::filesystem::path writeFlowLMStepEndingAt(const std::filesystem::path& dir, int64_t layers, int64_t eosPosition,
                                              bool neuralEngineForm) {
    return flowLMStep(dir, layers, neuralEngineForm, eosPosition);
}

std::filesystem::path writeFlowDecoder(const std::filesystem::path& dir) {
    ModelBuilder mb("FlowDecoder");
    auto& f = mb.function();
    f.input("transformer_out", {"fp32", {1, 1024}}).input("latent_init", {"fp32", {1, 32}});
    f.op("mul", {{"x", var("latent_init")}, {"y", f32(2)}}, {"fp32", {1, 32}}, "latent_final");
    f.output("latent_final");
    return mb.write(dir);
}

std::filesystem::path writeMimiDecoder(const std::filesystem::path& dir) {
    ModelBuilder mb("MimiDecoder");
    auto& f = mb.function();
    f.input("latent", {"fp32", {1, 32}}).input("attn0_offset", {"fp32", {1}});
    f.op("tile", {{"x", var("latent")}, {"reps", i32s({1, 60})}}, {"fp32", {1, 1920}}, "tiled");
    f.op("reshape", {{"x", var("tiled")}, {"shape", i32s({1, 1, 1920})}}, {"fp32", {1, 1, 1920}}, "audio");
    f.op("add", {{"x", var("attn0_offset")}, {"y", f32(1)}}, {"fp32", {1}}, "attn0_offset_next");
    f.output("audio").output("attn0_offset_next");
    return mb.write(dir);
}

std::filesystem::path writeMimiEncoder(const std::filesystem::path& dir) {
    ModelBuilder mb("MimiEncoder");
    auto& f = mb.function();
    f.input("audio", {"fp32", {1, 1, 240000}});
    f.op("slice_by_size", {{"x", var("audio")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, 1, 128000})}},
         {"fp32", {1, 1, 128000}}, "head");
    f.op("reshape", {{"x", var("head")}, {"shape", i32s({1, 125, 1024})}}, {"fp32", {1, 125, 1024}}, "conditioning");
    f.output("conditioning");
    return mb.write(dir);
}

std::filesystem::path writePocketState(const std::filesystem::path& dir, int64_t layers, const StateModelOptions& options) {
    ModelBuilder mb("PocketState");
    const TensorType buffer{"fp16", {1, 512, 16, 64}};
    const auto states = [&](FunctionBuilder& f) {
        for (int64_t l = 0; l < layers; ++l) {
            f.state("k_cache" + std::to_string(l), buffer).state("v_cache" + std::to_string(l), buffer);
        }
    };
    auto& prefill = mb.function("prefill");
    states(prefill);
    prefill.input("conditioning", {"fp32", {1, 256, 1024}}).input("valid_len", positionType).input("position", positionType);
    prefill.op("read_state", {{"input", var("k_cache0")}}, buffer, "old");
    prefill.op("slice_by_size", {{"x", var("old")}, {"begin", i32s({0, 0, 0, 0})}, {"size", i32s({1, 1, 1, 1})}},
               {"fp16", {1, 1, 1, 1}}, "first");
    prefill.op("add", {{"x", var("first")}, {"y", f16(1)}}, {"fp16", {1, 1, 1, 1}}, "bumped");
    prefill.op("slice_update", {{"x", var("old")}, {"update", var("bumped")}, {"begin", i32s({0, 0, 0, 0})},
                                {"end", i32s({1, 1, 1, 1})}}, buffer, "updated");
    prefill.ops("write_state", {{"data", var("updated")}, {"input", var("k_cache0")}}, {});
    if (options.newPosition) {
        prefill.op("add", {{"x", var("position")}, {"y", var("valid_len")}}, positionType, "fed_to");
        prefill.op("add", {{"x", var("fed_to")}, {"y", f32(1)}}, positionType, "new_position");
        prefill.output("new_position");
    } else {
        prefill.op("identity", {{"x", var("valid_len")}}, positionType, "fed");
        prefill.output("fed");
    }
    auto& generate = mb.function("generate");
    states(generate);
    generate.input("sequence", {"fp32", {1, 1, 32}}).input("latent_init", {"fp32", {1, 32}}).input("position", positionType);
    generate.op("mul", {{"x", var("latent_init")}, {"y", f32(2)}}, {"fp32", {1, 32}}, "latent_final");
    generate.output("latent_final");
    if (options.isEos) {
        const double at = double(options.eosPosition.value_or(neverEnds)) + 3.5;
        generate.op("sub", {{"x", var("position")}, {"y", f32(at)}}, positionType, "is_eos");
        generate.output("is_eos");
    }
    mb.defaultFunction("generate");
    return mb.write(dir);
}

std::string voiceSafetensors(int64_t layers, int64_t positions) {
    nlohmann::json header = nlohmann::json::object();
    header["__metadata__"] = {{"format", "pt"}};
    std::string data;
    const std::vector<float> cache(size_t(2 * positions * 1024), 0.25f);
    for (int64_t l = 0; l < layers; ++l) {
        const std::string prefix = "transformer.layers." + std::to_string(l) + ".self_attn/";
        header[prefix + "cache"] = {{"dtype", "F32"},
                                    {"shape", {2, 1, positions, 16, 64}},
                                    {"data_offsets", {data.size(), data.size() + cache.size() * 4}}};
        data.append(reinterpret_cast<const char*>(cache.data()), cache.size() * 4);
        header[prefix + "offset"] = {{"dtype", "I64"}, {"shape", {1}}, {"data_offsets", {data.size(), data.size() + 8}}};
        data.append(reinterpret_cast<const char*>(&positions), 8);
    }
    const std::string text = header.dump();
    const uint64_t length = text.size();
    return std::string(reinterpret_cast<const char*>(&length), 8) + text + data;
}

namespace {

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string floats(size_t count, float value) {
    const std::vector<float> values(count, value);
    return std::string(reinterpret_cast<const char*>(values.data()), count * 4);
}

// Moves a written model folder to the name the pack gives it.
void place(const std::filesystem::path& written, const std::filesystem::path& target) {
    std::filesystem::remove_all(target);
    std::filesystem::rename(written, target);
}

}  // namespace

void writePack(const std::filesystem::path& dir, const PackOptions& options) {
    std::filesystem::create_directories(dir);
    const auto scratch = dir / ".scratch";
    std::filesystem::create_directories(scratch);
    const bool ane = options.neuralEngineFiles;
    if (options.stateModel) {
        place(writePocketState(scratch, options.layers, *options.stateModel), dir / "pocket_state.mlmodelc");
    } else {
        place(writeCondPrefill(scratch, options.layers), dir / (ane ? "cond_prefill_ane.mlmodelc" : "cond_prefill.mlmodelc"));
        place(writeFlowLMStepEndingAt(scratch, options.layers, options.eosPosition.value_or(neverEnds), ane),
              dir / (ane ? std::string("flowlm_step_ane.mlmodelc") : options.flowlmFile));
        place(writeFlowDecoder(scratch), dir / "flow_decoder_fused.mlmodelc");
    }
    place(writeMimiDecoder(scratch), dir / "mimi_decoder.mlmodelc");
    if (options.mimiGain != 1.0f) scaleOutput(dir / "mimi_decoder.mlmodelc", "audio", options.mimiGain);
    std::filesystem::remove_all(scratch);
    const auto constants = dir / "constants_bin";
    writeBytes(constants / "bos_emb.bin", floats(32, 0.5f));
    writeBytes(constants / "text_embed_table.bin", floats(96 * 1024, 0.125f));
    writeBytes(constants / "tokenizer.model", kestrune::tts::testing::characterModel());
    if (options.bosBeforeVoice) writeBytes(constants / "bos_before_voice.bin", floats(1024, 1.f));
    writeBytes(constants / "alba.safetensors", voiceSafetensors(options.layers, options.voicePositions));
}

}  // namespace kestrune::tts::tiny_pocket_tts
