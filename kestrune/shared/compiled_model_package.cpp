#include "kestrune/shared/compiled_model_package.hpp"

namespace kestrune {

namespace fs = std::filesystem;

std::shared_ptr<platform::ml::Model> loadCompiledPackage(const fs::path& package,
                                                         const platform::ml::ModelConfiguration& configuration) {
    const fs::path compiled = platform::ml::Model::compileModel(package);
    struct RemoveCompiled {
        fs::path folder;
        ~RemoveCompiled() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removal{compiled.parent_path()};
    return platform::ml::Model::load(compiled, configuration);
}

}  // namespace kestrune
