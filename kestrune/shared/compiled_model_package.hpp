// Loading a model package (.mlpackage): compiled into a private temporary folder, loaded, and the
// compiled copy removed again (the loaded model keeps what it needs).
#pragma once

#include <filesystem>
#include <memory>

#include "platform/ml/model.hpp"

namespace kestrune {

// Compiler and load errors (platform::ml::ModelError) propagate.
std::shared_ptr<platform::ml::Model> loadCompiledPackage(const std::filesystem::path& package,
                                                         const platform::ml::ModelConfiguration& configuration);

}  // namespace kestrune
