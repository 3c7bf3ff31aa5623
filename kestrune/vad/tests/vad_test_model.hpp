// A tiny unified voice-activity model in the real compiled form: the probability is
// sigmoid(40 x mean(x^2) - 4) over the 4160 input samples, the hidden state comes back plus one
// (so a carried state counts the chunks) and the cell state unchanged.
#pragma once

#include <cmath>
#include <filesystem>
#include <span>
#include <string>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::testing {

constexpr double vadModelGain = 40, vadModelBias = 4;

inline std::filesystem::path writeVadModel(const std::filesystem::path& parent,
                                           const std::string& name = "silero-vad-unified-256ms-v6.2.1",
                                           const std::string& probabilityName = "vad_output", bool withCell = true) {
    using namespace test_support::ml;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("audio_input", {"fp32", {1, 4160}});
    f.input("hidden_state", {"fp32", {1, 128}});
    f.input("cell_state", {"fp32", {1, 128}});
    f.op("square", {{"x", var("audio_input")}}, {"fp32", {1, 4160}}, "energy");
    f.op("reduce_mean", {{"x", var("energy")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1}},
         "mean");
    f.op("mul", {{"x", var("mean")}, {"y", f32(vadModelGain)}}, {"fp32", {1, 1}}, "scaled");
    f.op("sub", {{"x", var("scaled")}, {"y", f32(vadModelBias)}}, {"fp32", {1, 1}}, "logit");
    f.op("sigmoid", {{"x", var("logit")}}, {"fp32", {1, 1}}, probabilityName);
    f.op("add", {{"x", var("hidden_state")}, {"y", f32(1.0)}}, {"fp32", {1, 128}}, "new_hidden_state");
    f.output(probabilityName).output("new_hidden_state");
    if (withCell) {
        f.op("identity", {{"x", var("cell_state")}}, {"fp32", {1, 128}}, "new_cell_state");
        f.output("new_cell_state");
    }
    return builder.write(parent);
}

// What the model gives for these 4160 input samples.
inline double vadModelProbability(std::span<const float> input) {
    double energy = 0;
    for (float x : input) energy += double(x) * x;
    return 1 / (1 + std::exp(-(vadModelGain * energy / double(input.size()) - vadModelBias)));
}

}  // namespace kestrune::testing
