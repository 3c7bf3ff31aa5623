// A tiny real compiled model for the loader tests, published on the fake hub or copied into a
// local folder under any file name.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/file_io.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::asr::testing {

inline std::filesystem::path buildTinyModel(const std::filesystem::path& parent) {
    using namespace test_support::ml;
    ModelBuilder builder("Tiny");
    auto& main = builder.function("main");
    main.input("x", {"fp32", {1, 4}});
    main.op("mul", {{"x", var("x")}, {"y", f32(2.0)}}, {"fp32", {1, 4}}, "y");
    main.output("y");
    return builder.write(parent);
}

inline void publishModel(test_support::FakeModelHub& hub, const std::string& repoId, const std::string& name,
                         const std::filesystem::path& built) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(built))
        if (entry.is_regular_file())
            hub.addFile(repoId, name + "/" + std::filesystem::relative(entry.path(), built).string(),
                        platform::readFile(entry.path()));
}

}  // namespace kestrune::asr::testing
