#include "platform/ml/model_description.hpp"

namespace platform::ml {

bool MultiArrayConstraint::accepts(const std::vector<int64_t>& candidate) const {
    if (!enumeratedShapes.empty()) {
        for (const auto& s : enumeratedShapes) {
            if (s == candidate) return true;
        }
        return false;
    }
    if (!shapeRange.empty()) {
        if (candidate.size() != shapeRange.size()) return false;
        for (size_t i = 0; i < candidate.size(); ++i) {
            auto [lo, hi] = shapeRange[i];
            if (candidate[i] < lo || (hi >= 0 && candidate[i] > hi)) return false;
        }
        return true;
    }
    return candidate == shape;
}

namespace {
const FeatureDescription* find(const std::vector<FeatureDescription>& list, const std::string& name) {
    for (const auto& f : list) {
        if (f.name == name) return &f;
    }
    return nullptr;
}
}  // namespace

const FeatureDescription* ModelDescription::input(const std::string& name) const { return find(inputs, name); }
const FeatureDescription* ModelDescription::output(const std::string& name) const { return find(outputs, name); }
const FeatureDescription* ModelDescription::state(const std::string& name) const { return find(states, name); }

}  // namespace platform::ml
