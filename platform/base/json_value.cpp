#include "platform/base/json_value.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace platform {
namespace {

const char* kindName(JsonValue::Kind kind) {
    switch (kind) {
    case JsonValue::Kind::null: return "null";
    case JsonValue::Kind::boolean: return "a Boolean";
    case JsonValue::Kind::integer: return "an integer";
    case JsonValue::Kind::number: return "a number";
    case JsonValue::Kind::string: return "a string";
    case JsonValue::Kind::array: return "an array";
    case JsonValue::Kind::object: return "an object";
    }
    return "?";
}

[[noreturn]] void mismatch(const char* expected, JsonValue::Kind found) {
    throw JsonError(std::string("expected ") + expected + ", found " + kindName(found));
}

}  // namespace

bool JsonValue::asBool() const {
    if (kind_ != Kind::boolean) mismatch("a Boolean", kind_);
    return bool_;
}

std::int64_t JsonValue::asInt64() const {
    if (kind_ == Kind::integer) return int_;
    if (kind_ == Kind::number) {
        // 2^63 itself is out of range; the lower bound -2^63 is exact.
        if (std::trunc(double_) == double_ && double_ >= -0x1.0p63 && double_ < 0x1.0p63) {
            return static_cast<std::int64_t>(double_);
        }
        throw JsonError("the number " + std::to_string(double_) + " is not a 64-bit integer");
    }
    mismatch("an integer", kind_);
}

double JsonValue::asDouble() const {
    if (kind_ == Kind::integer) return static_cast<double>(int_);
    if (kind_ == Kind::number) return double_;
    mismatch("a number", kind_);
}

float JsonValue::asFloat() const {
    const double value = asDouble();
    // Anything below FLT_MAX + half an ulp rounds to a finite float; the writer's
    // shortest form of FLT_MAX ("3.4028235e+38") lies just above FLT_MAX itself.
    constexpr double floatLimit = (2.0 - 0x1p-24) * 0x1p127;
    if (std::isfinite(value) && std::fabs(value) >= floatLimit) {
        throw JsonError("the number " + std::to_string(value) + " does not fit a 32-bit float");
    }
    return static_cast<float>(value);
}

const std::string& JsonValue::asString() const {
    if (kind_ != Kind::string) mismatch("a string", kind_);
    return string_;
}

const JsonValue::Array& JsonValue::asArray() const {
    if (kind_ != Kind::array) mismatch("an array", kind_);
    return array_;
}

const JsonValue::Object& JsonValue::asObject() const {
    if (kind_ != Kind::object) mismatch("an object", kind_);
    return object_;
}

JsonValue::Array& JsonValue::asArray() {
    if (kind_ != Kind::array) mismatch("an array", kind_);
    return array_;
}

JsonValue::Object& JsonValue::asObject() {
    if (kind_ != Kind::object) mismatch("an object", kind_);
    return object_;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    for (const auto& [name, value] : asObject()) {
        if (name == key) return &value;
    }
    return nullptr;
}

JsonValue* JsonValue::find(std::string_view key) {
    return const_cast<JsonValue*>(std::as_const(*this).find(key));
}

const JsonValue& JsonValue::member(std::string_view key) const {
    const JsonValue* value = find(key);
    if (value == nullptr) throw JsonError("no value for key \"" + std::string(key) + "\"");
    if (value->isNull()) throw JsonError("null value for key \"" + std::string(key) + "\"");
    return *value;
}

const JsonValue* JsonValue::optionalMember(std::string_view key) const {
    const JsonValue* value = find(key);
    return value != nullptr && !value->isNull() ? value : nullptr;
}

JsonValue& JsonValue::set(std::string key, JsonValue value) {
    auto& members = asObject();
    for (auto& [name, existing] : members) {
        if (name == key) {
            existing = std::move(value);
            return *this;
        }
    }
    members.emplace_back(std::move(key), std::move(value));
    return *this;
}

JsonValue& JsonValue::push(JsonValue value) {
    asArray().push_back(std::move(value));
    return *this;
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.kind_ == JsonValue::Kind::integer && b.kind_ == JsonValue::Kind::integer) return a.int_ == b.int_;
        return a.asDouble() == b.asDouble();
    }
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case JsonValue::Kind::null: return true;
    case JsonValue::Kind::boolean: return a.bool_ == b.bool_;
    case JsonValue::Kind::string: return a.string_ == b.string_;
    case JsonValue::Kind::array: return a.array_ == b.array_;
    case JsonValue::Kind::object: return a.object_ == b.object_;
    default: return false;
    }
}

}  // namespace platform
