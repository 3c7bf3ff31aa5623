#include "kestrune/shared/compiled_model_package.hpp"

namespace kestrune {

namespace fs = std::filesystem;

std::shared_ptr<platform::ml::Model> loadCompiledPackage(const fs::path& package,
                                                         const platform::ml::ModelConfiguration& configuration) {
    return platform::ml::Model::withCompiledPackage(
        package, [&](const fs::path& compiled) { return platform::ml::Model::load(compiled, configuration); });
}

}  // namespace kestrune
