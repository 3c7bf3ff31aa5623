#include "kestrune/tts/tests/tiny_kokoro_models.hpp"

#include <fstream>

#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::testing {
namespace {

using namespace test_support::ml;

const std::vector<std::pair<std::int64_t, std::int64_t>> row = {{1, 1}, {1, -1}};
const TensorType flexible16{"fp16", {1, -1}};
const TensorType flexible32{"fp32", {1, -1}};
const TensorType flexibleIds{"int32", {1, -1}};

void writeAlbert(const std::filesystem::path& folder) {
    ModelBuilder builder("KokoroAlbert");
    auto& f = builder.function("main");
    f.input("input_ids", flexibleIds, row).input("attention_mask", flexibleIds, row);
    f.op("cast", {{"x", var("input_ids")}, {"dtype", str("fp32")}}, flexible32, "bert_dur");
    f.output("bert_dur");
    builder.write(folder);
}

void writePostAlbert(const std::filesystem::path& folder, const TinyKokoroStages& stages) {
    ModelBuilder builder("KokoroPostAlbert");
    auto& f = builder.function("main");
    f.input("bert_dur", flexible16, row).input("input_ids", flexibleIds, row);
    f.input("style_s", {"fp16", {1, 128}}).input("speed", {"fp16", {1}}).input("attention_mask", flexibleIds, row);
    if (stages.durationById.empty()) {
        f.op("cast", {{"x", var("attention_mask")}, {"dtype", str("fp32")}}, flexible32, "ones");
        f.op("cast", {{"x", var("speed")}, {"dtype", str("fp32")}}, {"fp32", {1}}, "speed32");
        f.op("real_div", {{"x", f32(2)}, {"y", var("speed32")}}, {"fp32", {1}}, "perToken");
        f.op("mul", {{"x", var("ones")}, {"y", var("perToken")}}, flexible32, "duration");
    } else {
        f.weight("table", {"fp32", {std::int64_t(stages.durationById.size())}}, stages.durationById);
        f.op("gather", {{"x", var("table")}, {"indices", var("input_ids")}, {"axis", i32(0)}}, flexible32, "duration");
    }
    f.op("mul", {{"x", var("bert_dur")}, {"y", f16(1)}}, flexible16, "d");
    f.op("add", {{"x", var("bert_dur")}, {"y", f16(10)}}, flexible16, "t_en");
    f.output("duration").output("d").output("t_en");
    builder.write(folder);
}

// Frame f belongs to the token whose cumulative end is the first one above f.
void writeAlignment(const std::filesystem::path& folder) {
    ModelBuilder builder("KokoroAlignment");
    auto& f = builder.function("main");
    f.input("pred_dur", flexibleIds, row).input("d", flexible16, row).input("t_en", flexible16, row);
    f.op("cumsum", {{"x", var("pred_dur")}, {"axis", i32(1)}, {"exclusive", boolean(false)}, {"reverse", boolean(false)}},
         flexibleIds, "ends");
    f.op("reduce_sum", {{"x", var("pred_dur")}, {"axes", i32s({0, 1})}, {"keep_dims", boolean(false)}}, {"int32", {}},
         "total");
    f.op("range_1d", {{"start", i32(0)}, {"end", var("total")}, {"step", i32(1)}}, {"int32", {-1}}, "frames");
    f.op("expand_dims", {{"x", var("frames")}, {"axes", i32s({1})}}, {"int32", {-1, 1}}, "column");
    f.op("greater_equal", {{"x", var("column")}, {"y", var("ends")}}, {"bool", {-1, -1}}, "passed");
    f.op("cast", {{"x", var("passed")}, {"dtype", str("int32")}}, {"int32", {-1, -1}}, "passedCount");
    f.op("reduce_sum", {{"x", var("passedCount")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}},
         {"int32", {-1}}, "token");
    f.op("gather", {{"x", var("d")}, {"indices", var("token")}, {"axis", i32(1)}}, flexible16, "en");
    f.op("gather", {{"x", var("t_en")}, {"indices", var("token")}, {"axis", i32(1)}}, flexible16, "asr");
    f.output("en").output("asr");
    builder.write(folder);
}

void writeProsody(const std::filesystem::path& folder, const TinyKokoroStages& stages) {
    ModelBuilder builder("KokoroProsody_v2");
    auto& f = builder.function("main");
    f.input("en", flexible16, row).input("style_s", {"fp16", {1, 128}});
    f.op("cast", {{"x", var("en")}, {"dtype", str("fp32")}}, flexible32, "F0");
    f.op("mul", {{"x", var("en")}, {"y", f16(0.5)}}, flexible16, "N");
    f.output("F0");
    if (stages.prosodyGivesN) f.output("N");
    builder.write(folder);
}

void writeNoise(const std::filesystem::path& folder) {
    ModelBuilder builder("KokoroNoise_v2");
    auto& f = builder.function("main");
    f.input("F0_curve", flexible32, row).input("style_timbre", {"fp32", {1, 128}});
    f.op("mul", {{"x", var("F0_curve")}, {"y", f32(1)}}, flexible32, "x_source_0");
    f.op("mul", {{"x", var("F0_curve")}, {"y", f32(2)}}, flexible32, "x_source_1");
    f.output("x_source_0").output("x_source_1");
    builder.write(folder);
}

// x_pre = asr + N_pred: the token's t_en plus half its d.
void writeVocoder(const std::filesystem::path& folder) {
    ModelBuilder builder("KokoroVocoder");
    auto& f = builder.function("main");
    f.input("asr", flexible16, row).input("F0_curve", flexible16, row).input("N_pred", flexible16, row);
    f.input("x_source_0", flexible16, row).input("x_source_1", flexible16, row);
    f.input("style_timbre", {"fp16", {1, 128}});
    f.op("add", {{"x", var("asr")}, {"y", var("N_pred")}}, flexible16, "x_pre");
    f.output("x_pre");
    builder.write(folder);
}

void writeTail(const std::filesystem::path& folder) {
    ModelBuilder builder("KokoroTail_v2");
    auto& f = builder.function("main");
    f.input("x_pre", flexible32, row);
    f.op("expand_dims", {{"x", var("x_pre")}, {"axes", i32s({2})}}, {"fp32", {1, -1, 1}}, "frames");
    f.op("tile", {{"x", var("frames")}, {"reps", i32s({1, 1, tinyKokoroSamplesPerFrame})}},
         {"fp32", {1, -1, tinyKokoroSamplesPerFrame}}, "audio");
    f.output("audio");
    builder.write(folder);
}

}  // namespace

void writeKokoroStages(const std::filesystem::path& repository, const TinyKokoroStages& stages) {
    writeAlbert(repository);
    writePostAlbert(repository, stages);
    writeAlignment(repository);
    writeProsody(repository, stages);
    writeNoise(repository);
    if (stages.withVocoder) writeVocoder(repository);
    if (stages.withTail) writeTail(repository);
    if (stages.withTail && stages.tailGain != 1.0f) scaleOutput(repository / "KokoroTail_v2.mlmodelc", "audio", stages.tailGain);
}

void writeKokoroRepository(const std::filesystem::path& repository, const TinyKokoroStages& stages,
                           const std::string& vocabJson) {
    writeKokoroStages(repository, stages);
    std::ofstream(repository / "vocab.json") << vocabJson;
    std::vector<float> pack(KokoroAneVoicePack::elementCount);
    for (std::size_t i = 0; i < pack.size(); ++i) pack[i] = float(i % 256) / 256.0f;
    std::ofstream(repository / "af_heart.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size() * sizeof(float)));
}

}  // namespace kestrune::tts::testing
