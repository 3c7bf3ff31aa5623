#include "app/storage/document_fields.hpp"

namespace quorvane::storage {

using platform::JsonError;
using platform::JsonValue;

JsonValue dateJson(platform::Date date) { return platform::formatIso8601(date); }

platform::Date readDate(const JsonValue& json) {
    const auto date = platform::parseIso8601(json.asString());
    if (!date) throw JsonError("\"" + json.asString() + "\" is not an ISO 8601 date");
    return *date;
}

platform::Uuid readUuid(const JsonValue& json) {
    const auto id = platform::Uuid::parse(json.asString());
    if (!id) throw JsonError("\"" + json.asString() + "\" is not a UUID");
    return *id;
}

std::optional<std::string> optionalString(const JsonValue& object, std::string_view key) {
    if (const JsonValue* value = object.optionalMember(key)) return value->asString();
    return std::nullopt;
}

}  // namespace quorvane::storage
