// An environment variable's value, empty values included; nothing when it is unset.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

inline std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace platform
