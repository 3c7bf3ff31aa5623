// Tiny transducer models for the decoder tests and benchmark. An encoder frame spells the joint
// network's decision (channel 0 the token, 1 its probability, 2 the duration class); the
// prediction network's projection is the fed token in every channel and its "h_out" counts the
// runs ("h_in" + 1).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"
#include "platform/ml/multi_array.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/tdt_models.hpp"

namespace kestrune::asr::testing {

constexpr std::int64_t blank = 1024;

// One frame of the test encoder output, as the test joint network reads it.
struct Frame {
    std::int64_t token = blank;
    float probability = 0.9f;
    std::int64_t durationClass = 1;
};

inline platform::ml::MultiArray encoderFrames(const std::vector<Frame>& frames, std::int64_t hiddenSize = 4) {
    const auto count = static_cast<std::int64_t>(frames.size());
    platform::ml::MultiArray array({1, hiddenSize, count}, platform::ml::MultiArrayDataType::Float32);
    for (std::int64_t t = 0; t < count; ++t) {
        array.setValueAt({0, 0, t}, static_cast<double>(frames[t].token));
        array.setValueAt({0, 1, t}, frames[t].probability);
        array.setValueAt({0, 2, t}, static_cast<double>(frames[t].durationClass));
    }
    return array;
}

inline std::string channel(test_support::ml::FunctionBuilder& f, std::int64_t hiddenSize, int index, const std::string& name) {
    using namespace test_support::ml;
    std::vector<double> mask(static_cast<std::size_t>(hiddenSize), 0.0);
    mask[index] = 1.0;
    f.op("mul", {{"x", var("encoder_step")}, {"y", tensor({"fp32", {1, hiddenSize, 1}}, mask)}}, {"fp32", {1, hiddenSize, 1}},
         name + "_masked");
    return f.op("reduce_sum", {{"x", var(name + "_masked")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}},
                {"fp32", {1, 1, 1}}, name + "_value");
}

inline std::shared_ptr<platform::ml::Model> tinyJoint(const std::filesystem::path& parent, std::int64_t hiddenSize = 4) {
    using namespace test_support::ml;
    ModelBuilder builder("Joint");
    auto& f = builder.function("main");
    f.input("encoder_step", {"fp32", {1, hiddenSize, 1}});
    f.input("decoder_step", {"fp32", {1, 640, 1}});
    f.op("cast", {{"x", var(channel(f, hiddenSize, 0, "token"))}, {"dtype", str("int32")}}, {"int32", {1, 1, 1}}, "token_id");
    f.op("mul", {{"x", var(channel(f, hiddenSize, 1, "prob"))}, {"y", f32(1.0)}}, {"fp32", {1, 1, 1}}, "token_prob");
    f.op("cast", {{"x", var(channel(f, hiddenSize, 2, "dur"))}, {"dtype", str("int32")}}, {"int32", {1, 1, 1}}, "duration");
    f.output("token_id").output("token_prob").output("duration");
    return platform::ml::Model::load(builder.write(parent));
}

inline std::shared_ptr<platform::ml::Model> tinyDecoder(const std::filesystem::path& parent) {
    using namespace test_support::ml;
    ModelBuilder builder("Decoder");
    auto& f = builder.function("main");
    tdt::addDecoderInputs(f);
    f.op("cast", {{"x", var("targets")}, {"dtype", str("fp32")}}, {"fp32", {1, 1}}, "target_value");
    f.op("reshape", {{"x", var("target_value")}, {"shape", i32s({1, 1, 1})}}, {"fp32", {1, 1, 1}}, "target_cube");
    f.op("add", {{"x", var("target_cube")}, {"y", tensor({"fp32", {1, 640, 1}}, std::vector<double>(640, 0.0))}},
         {"fp32", {1, 640, 1}}, "decoder");
    f.op("add", {{"x", var("h_in")}, {"y", f32(1.0)}}, {"fp32", {2, 1, 640}}, "h_out");
    f.op("mul", {{"x", var("c_in")}, {"y", f32(1.0)}}, {"fp32", {2, 1, 640}}, "c_out");
    f.output("decoder").output("h_out").output("c_out");
    return platform::ml::Model::load(builder.write(parent));
}

}  // namespace kestrune::asr::testing
