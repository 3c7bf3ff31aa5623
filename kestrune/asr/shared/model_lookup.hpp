// Finding one model of a recognizer's model set in its folder: the compiled model
// (<name>.mlmodelc) first, else the package (<name>.mlpackage) compiled at every load and not
// kept. The model families that fetch their sets into the models root share it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ml/model.hpp"

namespace kestrune::asr {

// Null when neither form exists; load and compile errors (platform::ml::ModelError) propagate.
std::shared_ptr<platform::ml::Model> loadCompiledOrPackage(const std::filesystem::path& folder, const std::string& name,
                                                           const platform::ml::ModelConfiguration& configuration);

// The models root of the sets that live in the package's model cache: the data home's
// "Kestrune/Models". Deliberately never the temporary folder, which other users can write into.
std::filesystem::path modelsRootDirectory();

}  // namespace kestrune::asr
