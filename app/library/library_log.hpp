#pragma once

#include <exception>
#include <string>

#include "app/diagnostics/app_log.hpp"

namespace quorvane::library {

// The log of the library and its model (category "library").
const diagnostics::AppLog& libraryLog();

// The description of a caught error, for log lines and messages.
std::string describe(const std::exception_ptr& error);

}  // namespace quorvane::library
