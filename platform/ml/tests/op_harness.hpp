#pragma once
// Runs one op inside a freshly written model folder: the named tensors become
// the function's inputs, the literals are written inline, and the outputs
// come back as floats. Every call goes through the real loader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"
#include "test_support/ml/model_builder.hpp"

namespace platform::ml::testing {

struct InputTensor {
    std::string name;
    test_support::ml::TensorType type;
    std::vector<double> values;
};

struct OpResult {
    std::vector<int64_t> shape;
    std::vector<float> values;
};

inline MultiArray arrayFor(const InputTensor& in) {
    std::string d = in.type.dtype;
    MultiArrayDataType t = d == "fp16" ? MultiArrayDataType::Float16
                           : d == "int32" ? MultiArrayDataType::Int32
                                          : MultiArrayDataType::Float32;
    MultiArray a(in.type.shape, t);
    a.assign(std::vector<float>(in.values.begin(), in.values.end()));
    return a;
}

// results: name and declared type of each result, in order; returns them in order.
inline std::vector<OpResult> runOp(const std::string& op, const std::vector<InputTensor>& inputs,
                                   const std::vector<std::pair<std::string, test_support::ml::Arg>>& literals,
                                   const std::vector<std::pair<std::string, test_support::ml::TensorType>>& results,
                                   const std::string& opset = "ios18") {
    using namespace test_support::ml;
    TempDir dir;
    ModelBuilder b("OneOp", Dialect::Program13, opset);
    auto& f = b.function("main");
    std::vector<std::pair<std::string, Arg>> args = literals;
    for (const auto& in : inputs) {
        f.input(in.name, in.type);
        args.push_back({in.name, var(in.name)});
    }
    f.ops(op, args, results);
    for (const auto& r : results) f.output(r.first);
    auto model = Model::load(b.write(dir.path()));
    DictionaryFeatureProvider provider;
    for (const auto& in : inputs) provider.set(in.name, arrayFor(in));
    auto out = model->prediction(provider);
    std::vector<OpResult> got;
    for (const auto& r : results) {
        MultiArray a = *out->featureValue(r.first)->multiArrayValue();
        got.push_back({a.shape(), a.toFloats()});
    }
    return got;
}

inline OpResult runOp1(const std::string& op, const std::vector<InputTensor>& inputs,
                       const std::vector<std::pair<std::string, test_support::ml::Arg>>& literals,
                       const test_support::ml::TensorType& result, const std::string& opset = "ios18") {
    return runOp(op, inputs, literals, {{"out", result}}, opset)[0];
}

// Each element within tol of the reference, relative to its magnitude; names the
// first few that are not. A NaN matches only a NaN.
inline void expectNear(const std::vector<float>& got, const std::vector<double>& want, double tol = 1e-5) {
    ASSERT_EQ(got.size(), want.size());
    size_t bad = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        const double g = got[k], w = want[k];
        // Written so that a NaN or infinity where a finite value belongs fails.
        const bool near = std::isfinite(w) ? std::fabs(g - w) <= tol * (1 + std::fabs(w)) : std::isnan(w) ? std::isnan(g) : g == w;
        if (!near && ++bad < 5) {
            ADD_FAILURE() << "element " << k << ": " << got[k] << " vs " << want[k];
        }
    }
    EXPECT_EQ(bad, 0u);
}

}  // namespace platform::ml::testing
