// Tiny FSMN models in the real formats. The preprocessor gives one 400-value frame per 160
// samples: the frame's mean energy (of the unscaled samples) in every value. The scorer accepts
// only the four bucket lengths and gives class 0 = sigmoid(4 - 400 x energy) (silence) and
// class 1 = 1 - class 0.
#pragma once

#include <filesystem>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::testing {

inline test_support::ml::ModelBuilder& fsmnPreprocessor(test_support::ml::ModelBuilder& builder) {
    using namespace test_support::ml;
    auto& f = builder.function("main");
    f.input("waveform", {"fp32", {1, -1}}, {{1, 1}, {1, -1}});
    f.op("square", {{"x", var("waveform")}}, {"fp32", {1, -1}}, "energy");
    f.op("reshape", {{"x", var("energy")}, {"shape", i32s({1, 1, -1})}}, {"fp32", {1, 1, -1}}, "signal");
    // Mean of 160 squared samples, undoing the 32768 scale of the input.
    f.weight("kernel", {"fp32", {400, 1, 160}}, std::vector<double>(400 * 160, 1.0 / (160.0 * 32768.0 * 32768.0)));
    f.op("conv",
         {{"x", var("signal")}, {"weight", var("kernel")}, {"strides", i32s({160})}, {"pad_type", str("valid")}},
         {"fp32", {1, 400, -1}}, "frames");
    f.op("transpose", {{"x", var("frames")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, -1, 400}}, "features");
    f.output("features");
    return builder;
}

inline std::filesystem::path writeFsmnScorer(const std::filesystem::path& parent, const std::string& name = "FsmnVad") {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("feats", {"fp32", {1, -1, 400}}, {{1, 1}, {512, 3072}, {400, 400}});
    f.op("reduce_mean", {{"x", var("feats")}, {"axes", i32s({2})}, {"keep_dims", boolean(true)}}, {"fp32", {1, -1, 1}},
         "energy");
    f.op("mul", {{"x", var("energy")}, {"y", f32(400.0)}}, {"fp32", {1, -1, 1}}, "scaled");
    f.op("sub", {{"x", f32(4.0)}, {"y", var("scaled")}}, {"fp32", {1, -1, 1}}, "logit");
    f.op("sigmoid", {{"x", var("logit")}}, {"fp32", {1, -1, 1}}, "silence");
    f.op("sub", {{"x", f32(1.0)}, {"y", var("silence")}}, {"fp32", {1, -1, 1}}, "speech");
    f.op("concat", {{"values", list({"silence", "speech"})}, {"axis", i32(2)}, {"interleave", boolean(false)}},
         {"fp32", {1, -1, 2}}, "scores");
    f.output("scores");
    // Only the bucket lengths, as the real scorer's enumerated shapes.
    nlohmann::json metadata = builder.metadata();
    for (auto& entry : metadata) {
        for (auto& input : entry["inputSchema"]) {
            input.erase("shapeRange");
            input["enumeratedShapes"] = "[[1, 512, 400], [1, 1024, 400], [1, 2048, 400], [1, 3072, 400]]";
        }
    }
    builder.overrideMetadata(metadata);
    return builder.write(parent);
}

inline std::filesystem::path writeFsmnPreprocessor(const std::filesystem::path& parent, bool asPackage = false) {
    test_support::ml::ModelBuilder builder("FsmnVadPreprocessor");
    fsmnPreprocessor(builder);
    return asPackage ? builder.writePackage(parent) : builder.write(parent);
}

}  // namespace kestrune::testing
