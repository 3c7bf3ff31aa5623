#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A JSON text that could not be read, a value of the wrong type, or a value
// that cannot be written (a number that is not finite). what() says which.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One JSON value. Objects keep their members in insertion order (the writer
// sorts when asked), so a document can be built member by member.
//
// Reading is strict, in the manner of a typed decoder: asInt64() refuses a
// string, asString() refuses a number, and so on, each with a JsonError.
// Numbers remember whether they came from a 32-bit float so that the writer
// prints their shortest 32-bit form (0.6f as "0.6").
class JsonValue {
public:
    enum class Kind { null, boolean, integer, number, string, array, object };
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : kind_(Kind::boolean), bool_(value) {}
    // Integers are held as signed 64-bit values (larger unsigned ones wrap;
    // the reader keeps integers beyond that range as doubles).
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JsonValue(T value) : kind_(Kind::integer), int_(static_cast<std::int64_t>(value)) {}
    JsonValue(double value) : kind_(Kind::number), double_(value) {}
    JsonValue(float value) : kind_(Kind::number), double_(value), isFloat32_(true) {}
    JsonValue(std::string value) : kind_(Kind::string), string_(std::move(value)) {}
    JsonValue(std::string_view value) : JsonValue(std::string(value)) {}
    JsonValue(const char* value) : JsonValue(std::string(value)) {}
    JsonValue(Array value) : kind_(Kind::array), array_(std::move(value)) {}
    JsonValue(Object value) : kind_(Kind::object), object_(std::move(value)) {}

    static JsonValue array() { return JsonValue(Array{}); }
    static JsonValue object() { return JsonValue(Object{}); }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::null; }
    bool isObject() const { return kind_ == Kind::object; }
    bool isArray() const { return kind_ == Kind::array; }
    bool isString() const { return kind_ == Kind::string; }
    // True for integers and other numbers alike.
    bool isNumber() const { return kind_ == Kind::integer || kind_ == Kind::number; }
    bool isFloat32() const { return kind_ == Kind::number && isFloat32_; }

    // Strict typed reads; each throws JsonError on another kind.
    bool asBool() const;
    // A whole number within the 64-bit range ("7" or "7.0"; not "7.5", not "\"7\"").
    std::int64_t asInt64() const;
    // Any number.
    double asDouble() const;
    // Any number within the 32-bit float range, rounded to float.
    float asFloat() const;
    const std::string& asString() const;
    const Array& asArray() const;
    const Object& asObject() const;
    Array& asArray();
    Object& asObject();

    // Object members. find() gives the member or nullptr (a null member is
    // returned as a null value); it throws JsonError when this is not an object.
    // Lookup is linear: iterate asObject() for large objects.
    const JsonValue* find(std::string_view key) const;
    JsonValue* find(std::string_view key);
    // A required member: throws JsonError naming the key when it is absent or null.
    const JsonValue& member(std::string_view key) const;
    // An optional member: nullptr when it is absent or null.
    const JsonValue* optionalMember(std::string_view key) const;

    // Building. set() replaces a member of the same key or appends a new one;
    // setOptional() leaves the key out when there is no value (documents never
    // write null). push() appends to an array.
    JsonValue& set(std::string key, JsonValue value);
    template <typename T>
    JsonValue& setOptional(std::string key, const std::optional<T>& value) {
        if (value) set(std::move(key), JsonValue(*value));
        return *this;
    }
    JsonValue& push(JsonValue value);

    // Same kind and value; objects compare member by member in order.
    // Integers and other numbers compare by value (7 equals 7.0).
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    Kind kind_ = Kind::null;
    bool bool_ = false;
    std::int64_t int_ = 0;
    double double_ = 0;
    bool isFloat32_ = false;
    std::string string_;
    Array array_;
    Object object_;
};

}  // namespace platform
