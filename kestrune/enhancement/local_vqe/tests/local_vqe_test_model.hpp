// Tiny LocalVQE models in the real compiled form: a delay line over mic + ref whose state
// "in_delay" holds the last 256 sums. "enhanced" is the first n values of
// concat(in_delay, mic + ref) and "out_delay" its last 256, so once the stream takes the
// 256-sample delay out, the output is mic + ref: the microphone input bit for bit under a silent
// reference.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::testing {

struct DelayLineModel {
    std::int64_t samplesPerCall = 256;
    std::string stateInput = "in_delay";    // "" for none
    std::string stateOutput = "out_delay";  // "" for none
    std::int64_t enhancedLength = -1;       // -1: samplesPerCall
    std::string refInput = "ref";
    std::int64_t refLength = -1;            // -1: samplesPerCall
};

inline std::filesystem::path writeDelayLineModel(const std::filesystem::path& parent, const std::string& name,
                                                 const DelayLineModel& shape = {}) {
    using namespace test_support::ml;
    const std::int64_t n = shape.samplesPerCall;
    const std::int64_t enhanced = shape.enhancedLength < 0 ? n : shape.enhancedLength;
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("mic", {"fp32", {1, n}});
    f.input(shape.refInput, {"fp32", {1, shape.refLength < 0 ? n : shape.refLength}});
    const std::string delay = shape.stateInput.empty() ? "zeros" : shape.stateInput;
    if (shape.stateInput.empty()) {
        f.constant("zeros", {"fp32", {1, 256}}, std::vector<double>(256, 0.0));
    } else {
        f.input(shape.stateInput, {"fp32", {1, 256}});
    }
    const bool refMatches = shape.refLength < 0 || shape.refLength == n;
    f.op("add", {{"x", var("mic")}, {"y", var(refMatches ? shape.refInput : "mic")}}, {"fp32", {1, n}}, "sum");
    f.op("concat", {{"values", list({delay, "sum"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"fp32", {1, n + 256}}, "line");
    f.op("slice_by_size", {{"x", var("line")}, {"begin", i32s({0, 0})}, {"size", i32s({1, enhanced})}},
         {"fp32", {1, enhanced}}, "enhanced");
    f.output("enhanced");
    if (!shape.stateOutput.empty()) {
        f.op("slice_by_size", {{"x", var("line")}, {"begin", i32s({0, n})}, {"size", i32s({1, 256})}},
             {"fp32", {1, 256}}, shape.stateOutput);
        f.output(shape.stateOutput);
    }
    return builder.write(parent);
}

}  // namespace kestrune::testing
