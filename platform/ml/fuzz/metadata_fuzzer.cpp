// Loads a model folder whose "metadata.json" is arbitrary bytes, beside a fixed
// program and weight file, through the real loader: it must load or throw
// ModelError, never crash, hang or allocate without bound. The shapes a
// loaded description declares are laid out as engines lay out their arrays.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/file_io.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_error.hpp"
#include "platform/ml/multi_array.hpp"
#include "test_support/fuzz/scratch_folder.hpp"
#include "test_support/ml/model_builder.hpp"

namespace {

using namespace platform::ml;

// x [1, 16] + w [16] (w in the weight file) -> y, as "Fuzz.mlmodelc".
const std::filesystem::path& modelFolder() {
    static const std::filesystem::path folder = [] {
        test_support::ml::ModelBuilder b("Fuzz");
        auto& f = b.function();
        f.input("x", {"fp32", {1, 16}});
        f.weight("w", {"fp32", {16}}, std::vector<double>(16, 0.5));
        f.op("add", {{"x", test_support::ml::var("x")}, {"y", test_support::ml::var("w")}}, {"fp32", {1, 16}}, "y");
        f.output("y");
        return b.write(test_support::fuzz::scratchFolder());
    }();
    return folder;
}

void layOut(const std::vector<FeatureDescription>& features) {
    for (const auto& f : features) {
        if (!f.multiArrayConstraint) continue;
        const auto& c = *f.multiArrayConstraint;
        try {
            (void)MultiArray::packedStrides(c.shape);
            for (const auto& shape : c.enumeratedShapes) (void)MultiArray::packedStrides(shape);
            (void)c.accepts(c.shape);
        } catch (const ModelError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = modelFolder();
    platform::writeFileAtomically(folder / "metadata.json", std::string(reinterpret_cast<const char*>(data), size));
    try {
        const auto model = Model::load(folder);
        const ModelDescription& description = model->modelDescription();
        layOut(description.inputs);
        layOut(description.outputs);
        layOut(description.states);
    } catch (const ModelError&) {
    }
    return 0;
}
