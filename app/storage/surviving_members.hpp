#pragma once

#include <string_view>

#include "platform/base/json_value.hpp"

namespace quorvane::storage {

// What still reads of a document that does not: the whole value when it parses
// as an object; else, for an object cut short or spoilt part way, the members
// before the first one that does not read whole (a number at the very end may
// itself be cut, so it does not count). An empty object when nothing does.
// Time and memory stay linear-logarithmic in the text's size.
platform::JsonValue survivingMembers(std::string_view text);

}  // namespace quorvane::storage
