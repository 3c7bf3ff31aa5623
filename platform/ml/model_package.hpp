#pragma once
// Model packages (<Name>.mlpackage): Manifest.json, the protobuf model
// specification it names (Data/com.apple.CoreML/model.mlmodel) and the weight
// files beside it. A package is translated into the same program tree that
// model.mil parses to; Model::compileModel writes it out as a model folder.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ml/model_description.hpp"
#include "platform/ml/program.hpp"

namespace platform::ml {

// The inputs, outputs and states the description gives one function.
struct FunctionSchema {
    std::string name;  // empty: the description's top level (single-function models)
    std::vector<FeatureDescription> inputs, outputs, states;
};

struct ModelSpecification {
    int specificationVersion = 0;
    Program program;
    std::vector<FunctionSchema> schemas;
    std::string defaultFunctionName;  // empty when the description names none
    std::map<std::string, std::string> userDefinedMetadata;
    std::string shortDescription, author, license, versionString;
};

// Parses and checks one serialized Model message and translates its program.
// Throws ModelError describing the fault (function, op and parameter where
// they apply). Weight references are checked only for their form here.
ModelSpecification parseModelSpecification(std::string_view bytes);

struct ModelPackage {
    std::string name;                   // the folder's stem
    std::filesystem::path rootModelFile;
    std::filesystem::path modelFolder;  // the folder of the root model file (what @model_path names)
    ModelSpecification specification;
    std::vector<std::string> weightFiles;  // every weight file the program names, relative to modelFolder
};

// Reads a package (or the model file inside one, or a lone model file whose
// weights sit beside it) and checks every weight reference against its file.
// Throws ModelError naming the file and the problem.
ModelPackage readModelPackage(const std::filesystem::path& location);

// metadata.json of the compiled folder for a specification.
std::string compiledMetadata(const ModelSpecification& specification, const std::string& name);

}  // namespace platform::ml
