#pragma once

#include <string>

#include "platform/base/json_value.hpp"

namespace platform {

struct JsonWriteOptions {
    // One member per line, two spaces per level, `"key" : value`; an empty
    // array or object is written with a blank line between its brackets.
    bool prettyPrinted = false;
    // Keys in ascending code-point order at every level.
    bool sortedKeys = false;
    // "/" written as "\/" (readers accept both).
    bool escapeSlashes = true;

    // The form of our documents (meta.json, groups.json, transcripts).
    static JsonWriteOptions documents() { return {.prettyPrinted = true, .sortedKeys = true}; }
};

// Writes a value as JSON text, without a trailing newline. Numbers take their
// shortest round-trip form ("48000", "0.25", "1e-05"; float values in their
// 32-bit form), text is UTF-8 with only quotes, backslashes, control
// characters and (by default) "/" escaped; ill-formed UTF-8 becomes U+FFFD.
// Throws JsonError, writing nothing, when a number is not finite.
std::string writeJson(const JsonValue& value, const JsonWriteOptions& options = {});

}  // namespace platform
