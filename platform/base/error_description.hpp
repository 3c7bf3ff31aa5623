#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace platform {

// The user-facing text of a caught error: what() of a std::exception, else
// `fallback` for anything else that was thrown.
std::string describe(const std::exception_ptr& error, std::string_view fallback = "unknown error");

}  // namespace platform
