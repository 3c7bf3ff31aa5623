#include "platform/ml/feature_provider.hpp"

#include "platform/ml/model_error.hpp"

namespace platform::ml {

DictionaryFeatureProvider::DictionaryFeatureProvider(std::initializer_list<std::pair<const std::string, MultiArray>> arrays) {
    for (const auto& [name, array] : arrays) features_[name] = FeatureValue(array);
}

std::set<std::string> DictionaryFeatureProvider::featureNames() const {
    std::set<std::string> names;
    for (const auto& entry : features_) names.insert(entry.first);
    return names;
}

std::optional<FeatureValue> DictionaryFeatureProvider::featureValue(const std::string& name) const {
    auto it = features_.find(name);
    if (it == features_.end()) return std::nullopt;
    return it->second;
}

MultiArray DictionaryFeatureProvider::multiArray(const std::string& name) const {
    auto it = features_.find(name);
    if (it == features_.end() || !it->second.multiArrayValue()) {
        throw ModelError("no array feature named '" + name + "'");
    }
    return *it->second.multiArrayValue();
}

}  // namespace platform::ml
