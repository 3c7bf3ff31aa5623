#pragma once

// Field readers shared by the recording and transcript documents: each throws
// platform::JsonError naming what was wrong, so a bad file reads as unreadable.

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/date.hpp"
#include "platform/base/json_value.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::storage {

platform::JsonValue dateJson(platform::Date date);
platform::Date readDate(const platform::JsonValue& json);
platform::Uuid readUuid(const platform::JsonValue& json);
// Absent and null both read as no value.
std::optional<std::string> optionalString(const platform::JsonValue& object, std::string_view key);

}  // namespace quorvane::storage
