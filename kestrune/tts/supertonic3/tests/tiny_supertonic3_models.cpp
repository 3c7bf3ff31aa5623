#include "kestrune/tts/supertonic3/tests/tiny_supertonic3_models.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "kestrune/tts/supertonic3/assets/supertonic3_config.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {

namespace fs = std::filesystem;
using namespace test_support::ml;

// "duration" is a constant; the mask only anchors it to an input.
namespace {

void writeDurationPredictor(const fs::path& folder, float seconds) {
    ModelBuilder builder("DurationPredictor");
    auto& f = builder.function("main");
    f.input("text_ids", {"int32", {1, 128}}).input("text_mask", {"fp32", {1, 1, 128}}).input("style_dp", {"fp32", {1, 8, 16}});
    f.op("mul", {{"x", var("text_mask")}, {"y", f32(0)}}, {"fp32", {1, 1, 128}}, "zeros");
    f.op("reduce_sum", {{"x", var("zeros")}, {"axes", i32s({1, 2})}, {"keep_dims", boolean(false)}}, {"fp32", {1}}, "zero");
    f.op("add", {{"x", var("zero")}, {"y", f32(seconds)}}, {"fp32", {1}}, "duration");
    f.output("duration");
    builder.write(folder);
}

void writeTextEncoder(const fs::path& folder) {
    ModelBuilder builder("TextEncoder");
    auto& f = builder.function("main");
    f.input("text_ids", {"int32", {1, 128}}).input("text_mask", {"fp32", {1, 1, 128}}).input("style_ttl", {"fp32", {1, 50, 256}});
    f.op("tile", {{"x", var("text_mask")}, {"reps", i32s({1, 256, 1})}}, {"fp32", {1, 256, 128}}, "text_emb");
    f.output("text_emb");
    builder.write(folder);
}

// Each step halves the latent.
void writeBucket(const fs::path& folder, int64_t length) {
    ModelBuilder builder("VectorEstimator_L" + std::to_string(length) + "_int4");
    auto& f = builder.function("main");
    f.input("noisy_latent", {"fp32", {1, 144, length}}).input("text_emb", {"fp32", {1, 256, 128}});
    f.input("style_ttl", {"fp32", {1, 50, 256}}).input("latent_mask", {"fp32", {1, 1, length}});
    f.input("text_mask", {"fp32", {1, 1, 128}}).input("current_step", {"fp32", {1}}).input("total_step", {"fp32", {1}});
    f.op("mul", {{"x", var("noisy_latent")}, {"y", f32(0.5)}}, {"fp32", {1, 144, length}}, "denoised_latent");
    f.output("denoised_latent");
    builder.write(folder / "VectorEstimatorVariants");
}

}  // namespace

// `perFrame` samples a frame, each the mean of the frame's channels.
void writeTinySupertonic3Vocoder(const fs::path& folder, int64_t perFrame) {
    ModelBuilder builder("Vocoder");
    auto& f = builder.function("main");
    f.input("latent", {"fp32", {1, 144, -1}}, {{1, 1}, {144, 144}, {1, -1}});
    f.op("reduce_mean", {{"x", var("latent")}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}}, {"fp32", {1, -1}}, "mean");
    f.op("expand_dims", {{"x", var("mean")}, {"axes", i32s({2})}}, {"fp32", {1, -1, 1}}, "frames");
    f.op("tile", {{"x", var("frames")}, {"reps", i32s({1, 1, perFrame})}}, {"fp32", {1, -1, perFrame}}, "wav");
    f.output("wav");
    builder.write(folder);
}

std::vector<int64_t> tinySupertonic3Indexer() {
    std::vector<int64_t> indexer(0x3100);
    for (size_t p = 0; p < indexer.size(); ++p) indexer[p] = static_cast<int64_t>(p % 200);
    return indexer;
}

void writeTinySupertonic3Repository(const fs::path& folder, float durationSeconds) {
    fs::create_directories(folder);
    writeDurationPredictor(folder, durationSeconds);
    writeTextEncoder(folder);
    writeTinySupertonic3Vocoder(folder, 3072);
    for (const int64_t length : {128, 256, 512}) writeBucket(folder, length);
    std::ofstream(folder / "tts.json") << Supertonic3Config::defaults.encode();
    std::ofstream(folder / "unicode_indexer.json") << nlohmann::json(tinySupertonic3Indexer()).dump();
}

}  // namespace kestrune::tts
