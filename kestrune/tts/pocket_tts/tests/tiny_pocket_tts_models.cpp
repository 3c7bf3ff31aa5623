#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"

#include <string>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::tiny_pocket_tts {

namespace {

using namespace test_support::ml;

const TensorType cacheType{"fp32", {2, 1, 512, 16, 64}};
const TensorType positionType{"fp32", {1}};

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

std::filesystem::path writeFlowLMStep(const std::filesystem::path& dir, int64_t layers, bool neuralEngineForm) {
    ModelBuilder mb("FlowLMStep");
    auto& f = mb.function();
    f.input("sequence", {"fp32", {1, 1, 32}});
    if (!neuralEngineForm) f.input("bos_emb", {"fp32", {32}});
    f.constant("one", positionType, {1});
    std::string eos = neuralEngineForm ? "is_eos" : "eos_logit";
    f.op("tile", {{"x", var("sequence")}, {"reps", i32s({1, 1, 32})}}, {"fp32", {1, 1, 1024}}, "transformer_out");
    f.op("slice_by_size", {{"x", var("sequence")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, 1, 1})}}, {"fp32", {1, 1, 1}}, eos);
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

}  // namespace kestrune::tts::tiny_pocket_tts
