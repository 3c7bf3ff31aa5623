#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.hpp"

namespace quorvane::library {

// Dates in the library database: "yyyy-MM-dd HH:mm:ss.SSS" in UTC, so that text
// order is time order. Milliseconds are floored.
std::string formatLibraryDate(platform::Date date);
std::optional<platform::Date> parseLibraryDate(std::string_view text);

}  // namespace quorvane::library
