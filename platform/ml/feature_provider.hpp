#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/ml/feature_value.hpp"

namespace platform::ml {

// A set of named feature values: what a prediction takes and returns.
class FeatureProvider {
public:
    virtual ~FeatureProvider() = default;
    virtual std::set<std::string> featureNames() const = 0;
    virtual std::optional<FeatureValue> featureValue(const std::string& name) const = 0;
};

// The plain provider over a map of values; arrays are shared, never copied.
class DictionaryFeatureProvider : public FeatureProvider {
public:
    DictionaryFeatureProvider() = default;
    explicit DictionaryFeatureProvider(std::map<std::string, FeatureValue> features) : features_(std::move(features)) {}
    DictionaryFeatureProvider(std::initializer_list<std::pair<const std::string, MultiArray>> arrays);

    std::set<std::string> featureNames() const override;
    std::optional<FeatureValue> featureValue(const std::string& name) const override;

    void set(const std::string& name, FeatureValue value) { features_[name] = std::move(value); }
    void set(const std::string& name, MultiArray array) { features_[name] = FeatureValue(std::move(array)); }
    // The array of that name; throws ModelError when absent or not an array.
    MultiArray multiArray(const std::string& name) const;
    const std::map<std::string, FeatureValue>& features() const { return features_; }

private:
    std::map<std::string, FeatureValue> features_;
};

}  // namespace platform::ml
