#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/ml/multi_array.hpp"

namespace platform::ml {

enum class FeatureType { Invalid, Int64, Double, String, MultiArray, State };

// One named model input or output. Arrays are held by shared reference.
class FeatureValue {
public:
    FeatureValue() = default;
    explicit FeatureValue(MultiArray array) : value_(std::move(array)) {}
    explicit FeatureValue(int64_t v) : value_(v) {}
    explicit FeatureValue(double v) : value_(v) {}
    explicit FeatureValue(std::string v) : value_(std::move(v)) {}

    FeatureType type() const;
    // The array, or nullptr when this value is not an array.
    const MultiArray* multiArrayValue() const { return std::get_if<MultiArray>(&value_); }
    std::optional<int64_t> int64Value() const;
    std::optional<double> doubleValue() const;
    std::optional<std::string> stringValue() const;

private:
    std::variant<std::monostate, int64_t, double, std::string, MultiArray> value_;
};

}  // namespace platform::ml
