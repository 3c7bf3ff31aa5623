// Strict reading of the engine's JSON forms: a missing key or a value of the wrong type is a
// decoding error naming the key; optional keys accept a missing key or null.
#pragma once

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace osmilune {

using Json = nlohmann::ordered_json;

class JSONDecodingError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };
    JSONDecodingError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

namespace json {

inline const Json& object(const Json& value, const std::string& context) {
    if (!value.is_object())
        throw JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Expected an object for " + context);
    return value;
}

template <typename T>
T as(const Json& value, const std::string& key) {
    auto mismatch = [&] {
        return JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Wrong type for key \"" + key + "\"");
    };
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) throw mismatch();
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) throw mismatch();
        return value.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        if (value.is_number_integer()) return value.get<T>();
        // A whole number written as 7.0 still reads as an integer.
        if (value.is_number_float()) {
            double number = value.get<double>();
            if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.2e18)
                return static_cast<T>(number);
        }
        throw mismatch();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number()) throw mismatch();
        return value.get<T>();
    } else {
        // Lists of one of the kinds above.
        if (!value.is_array()) throw mismatch();
        T list;
        for (const Json& element : value) list.push_back(as<typename T::value_type>(element, key));
        return list;
    }
}

template <typename T>
T required(const Json& object, const std::string& key) {
    auto found = object.find(key);
    if (found == object.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"" + key + "\"");
    return as<T>(*found, key);
}

template <typename T>
std::optional<T> optional(const Json& object, const std::string& key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return as<T>(*found, key);
}

// A 32-bit float as the shortest decimal that reads back as the same float ("0.2", not
// "0.20000000298023224").
inline Json number(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

inline Json numbers(const std::vector<float>& values) {
    Json list = Json::array();
    for (float value : values) list.push_back(number(value));
    return list;
}

template <typename T>
void putIfPresent(Json& object, const std::string& key, const std::optional<T>& value) {
    if (!value) return;
    if constexpr (std::is_same_v<T, float>)
        object[key] = number(*value);
    else
        object[key] = *value;
}

}  // namespace json
}  // namespace osmilune
