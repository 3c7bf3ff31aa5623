// A string returned through the C interface, released and copied; "<null>" for null.
#pragma once

#include <memory>
#include <string>

#include "verbalith/capi/roro.h"

namespace verbalith::tests {

inline std::string take(char* result) {
    const std::unique_ptr<char, decltype(&roro_free_string)> owned(result, &roro_free_string);
    return result ? std::string(result) : std::string("<null>");
}

// Whether a spoken result still holds a written digit.
inline bool hasAsciiDigit(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }

}  // namespace verbalith::tests
