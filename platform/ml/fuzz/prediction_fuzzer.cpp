// Builds an execution plan from arbitrary model.mil text and runs a prediction
// on inputs (and states) of its declared types: it must give its outputs or
// throw ModelError, never crash, hang or allocate without bound. The plan's
// folder holds a small weight file, so programs that read weights run too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_io.hpp"
#include "platform/ml/array_conversion.hpp"
#include "platform/ml/execution_plan.hpp"
#include "platform/ml/model_error.hpp"
#include "platform/ml/program.hpp"
#include "platform/ml/state.hpp"
#include "platform/ml/tensor.hpp"
#include "test_support/fuzz/scratch_folder.hpp"
#include "test_support/ml/model_builder.hpp"

namespace {

using namespace platform::ml;

// Offsets 64 (16 fp32 values), 192 (16 fp16 values) and 320 (16 int8 values),
// as the seeds name them.
const std::filesystem::path& modelFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = test_support::fuzz::scratchFolder() / "Fuzz.mlmodelc";
        std::filesystem::create_directories(made / "weights");
        test_support::ml::WeightFile weights;
        std::vector<float> values(16);
        std::vector<int8_t> small(16);
        for (int k = 0; k < 16; ++k) {
            values[size_t(k)] = float(k % 5) * 0.25f - 0.5f;
            small[size_t(k)] = int8_t(k - 8);
        }
        weights.addFloat32(values);
        weights.addFloat16(values);
        weights.addInt8(small);
        platform::writeFileAtomically(made / "weights" / "weight.bin", weights.bytes());
        return made;
    }();
    return folder;
}

// The declared shape with every unknown extent 2; empty when the array would be
// larger than a fuzz input deserves.
std::vector<int64_t> concreteShape(const ValueType& type) {
    std::vector<int64_t> shape;
    int64_t count = 1;
    for (int64_t d : type.dims) {
        shape.push_back(d < 0 ? 2 : d);
        count *= std::max<int64_t>(shape.back(), 1);
        if (count > 4096) return {-1};
    }
    return shape;
}

MultiArray arrayFor(const ValueType& type, const std::vector<int64_t>& shape) {
    MultiArray array(shape, arrayTypeFor(type.element));
    std::vector<float> values(size_t(array.count()));
    // Small values, so that indices are often in range.
    for (size_t k = 0; k < values.size(); ++k) values[k] = isFloatType(type.element) ? float(k % 7) * 0.25f - 0.5f : float(k % 3);
    array.assign(values);
    return array;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A value of a megabyte at most: the fuzzer's memory limit is 2 GB with the sanitizer's shadow.
    const TensorByteLimit limit(size_t(1) << 20);
    try {
        const Program program = parseProgram(std::string_view(reinterpret_cast<const char*>(data), size));
        if (program.functions.empty()) return 0;
        const Function* function = program.function("main");
        const ExecutionPlan plan(function ? *function : program.functions.front(), modelFolder());
        DictionaryFeatureProvider input;
        for (const auto& port : plan.inputs()) {
            const auto shape = concreteShape(port.type);
            if (shape == std::vector<int64_t>{-1} || port.type.element == ElementType::String) return 0;
            input.set(port.name, arrayFor(port.type, shape));
        }
        std::map<std::string, MultiArray> buffers;
        for (const auto& port : plan.states()) {
            const auto shape = concreteShape(port.type);
            if (shape == std::vector<int64_t>{-1} || port.type.element == ElementType::String) return 0;
            buffers.emplace(port.name, arrayFor(port.type, shape));
        }
        State state(std::move(buffers));
        plan.run(input, plan.states().empty() ? nullptr : &state, {});
    } catch (const ModelError&) {
    }
    return 0;
}
