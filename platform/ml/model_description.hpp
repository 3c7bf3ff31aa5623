#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/feature_value.hpp"

namespace platform::ml {

// Shape and element type a multi-array feature accepts, from metadata.json.
struct MultiArrayConstraint {
    std::vector<int64_t> shape;  // default shape
    MultiArrayDataType dataType = MultiArrayDataType::Float32;
    // Per dimension [min, max]; max -1 means unbounded. Empty when fixed.
    std::vector<std::pair<int64_t, int64_t>> shapeRange;
    std::vector<std::vector<int64_t>> enumeratedShapes;  // empty unless enumerated

    bool accepts(const std::vector<int64_t>& candidate) const;
};

struct FeatureDescription {
    std::string name;
    FeatureType type = FeatureType::MultiArray;
    bool isOptional = false;
    std::string shortDescription;
    std::optional<MultiArrayConstraint> multiArrayConstraint;
};

struct ModelDescription {
    std::vector<FeatureDescription> inputs;   // in the model's declared order
    std::vector<FeatureDescription> outputs;
    std::vector<FeatureDescription> states;
    std::vector<std::string> functionNames;   // every function of the program
    std::string defaultFunctionName = "main";
    std::map<std::string, std::string> metadata;  // userDefinedMetadata

    const FeatureDescription* input(const std::string& name) const;
    const FeatureDescription* output(const std::string& name) const;
    const FeatureDescription* state(const std::string& name) const;
};

}  // namespace platform::ml
