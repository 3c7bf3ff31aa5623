#include "kestrune/asr/shared/model_lookup.hpp"

#include "kestrune/shared/compiled_model_package.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;

std::shared_ptr<platform::ml::Model> loadCompiledOrPackage(const fs::path& folder, const std::string& name,
                                                           const platform::ml::ModelConfiguration& configuration) {
    const auto compiled = folder / (name + ".mlmodelc");
    if (fs::exists(compiled)) return platform::ml::Model::load(compiled, configuration);
    const auto package = folder / (name + ".mlpackage");
    if (fs::exists(package)) return loadCompiledPackage(package, configuration);
    return nullptr;
}

fs::path modelsRootDirectory() { return MLModelConfigurationUtils::defaultModelsDirectory(); }

}  // namespace kestrune::asr
