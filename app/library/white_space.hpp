#pragma once

#include <string>
#include <string_view>

namespace quorvane::library {

// The text without Unicode white space and line breaks at either end.
std::string trimmingWhiteSpace(std::string_view text);

}  // namespace quorvane::library
