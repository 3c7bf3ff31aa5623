// The option-selection classifier's error, with the user-facing text of each case. Errors
// compare equal when case and payload are equal.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kestrune {

class CuaS1FormsError : public std::exception {
public:
    enum class Kind { invalidOptionCount, emptyOption, invalidModel, invalidOutput, emptyContext };

    static CuaS1FormsError invalidOptionCount(std::int64_t count) {
        return {Kind::invalidOptionCount, "CUA-S1-FORMS requires 2\u201332 options; received " + std::to_string(count) + "."};
    }
    static CuaS1FormsError emptyOption(std::int64_t index) {
        return {Kind::emptyOption, "CUA-S1-FORMS option " + std::to_string(index) + " is empty."};
    }
    static CuaS1FormsError invalidModel(const std::string& message) {
        return {Kind::invalidModel, "Invalid CUA-S1-FORMS model: " + message};
    }
    static CuaS1FormsError invalidOutput(const std::string& message) {
        return {Kind::invalidOutput, "Invalid CUA-S1-FORMS output: " + message};
    }
    static CuaS1FormsError emptyContext() { return {Kind::emptyContext, "CUA-S1-FORMS requires a nonempty context."}; }

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }
    // The description is made from the case and its payload alone.
    bool operator==(const CuaS1FormsError& other) const {
        return kind_ == other.kind_ && description_ == other.description_;
    }

private:
    CuaS1FormsError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
    Kind kind_;
    std::string description_;
};

}  // namespace kestrune
