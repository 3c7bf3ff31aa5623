// The option-selection classifier's error, with the user-facing text of each case. Errors
// compare equal when case and payload are equal.
#pragma once

#include <cstdint>
#include <string>

#include "kestrune/shared/described_error.hpp"

namespace kestrune {

enum class CuaS1FormsErrorKind { invalidOptionCount, emptyOption, invalidModel, invalidOutput, emptyContext };

class CuaS1FormsError : public DescribedError<CuaS1FormsErrorKind> {
public:
    using Kind = CuaS1FormsErrorKind;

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

    // The description is made from the case and its payload alone.
    bool operator==(const CuaS1FormsError& other) const {
        return kind() == other.kind() && errorDescription() == other.errorDescription();
    }

private:
    using DescribedError::DescribedError;
};

}  // namespace kestrune
