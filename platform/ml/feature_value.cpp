#include "platform/ml/feature_value.hpp"

namespace platform::ml {

FeatureType FeatureValue::type() const {
    switch (value_.index()) {
        case 1: return FeatureType::Int64;
        case 2: return FeatureType::Double;
        case 3: return FeatureType::String;
        case 4: return FeatureType::MultiArray;
        default: return FeatureType::Invalid;
    }
}

std::optional<int64_t> FeatureValue::int64Value() const {
    if (auto* v = std::get_if<int64_t>(&value_)) return *v;
    return std::nullopt;
}

std::optional<double> FeatureValue::doubleValue() const {
    if (auto* v = std::get_if<double>(&value_)) return *v;
    return std::nullopt;
}

std::optional<std::string> FeatureValue::stringValue() const {
    if (auto* v = std::get_if<std::string>(&value_)) return *v;
    return std::nullopt;
}

}  // namespace platform::ml
