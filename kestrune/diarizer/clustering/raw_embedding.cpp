#include "kestrune/diarizer/clustering/raw_embedding.hpp"

#include <chrono>
#include <cmath>

#include "kestrune/diarizer/offline/utils/vdsp_operations.hpp"

namespace kestrune::diarizer {

RawEmbedding RawEmbedding::make(platform::Uuid segmentId, const std::vector<float>& embedding,
                                platform::Date timestamp) {
    return RawEmbedding{segmentId, VDSPOperations::l2Normalize(embedding), timestamp};
}

platform::JsonValue jsonDate(platform::Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

platform::Date dateFromJson(const platform::JsonValue& json) {
    const double seconds = json.asDouble();
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e9)
        throw platform::JsonError("A date is out of range: " + std::to_string(seconds));
    return platform::Date(std::chrono::duration_cast<platform::Date::duration>(std::chrono::duration<double>(seconds)));
}

namespace {

platform::JsonValue floatArray(const std::vector<float>& values) {
    platform::JsonValue::Array array;
    array.reserve(values.size());
    for (float value : values) array.emplace_back(value);
    return platform::JsonValue(std::move(array));
}

}  // namespace

std::vector<float> floatsFromJson(const platform::JsonValue& json) {
    std::vector<float> values;
    for (const auto& value : json.asArray()) values.push_back(value.asFloat());
    return values;
}

platform::JsonValue floatsToJson(const std::vector<float>& values) { return floatArray(values); }

platform::JsonValue RawEmbedding::toJson() const {
    auto json = platform::JsonValue::object();
    json.set("segmentId", segmentId.toString());
    json.set("embedding", floatArray(embedding));
    json.set("timestamp", jsonDate(timestamp));
    return json;
}

RawEmbedding RawEmbedding::fromJson(const platform::JsonValue& json) {
    const auto& idText = json.member("segmentId").asString();
    auto id = platform::Uuid::parse(idText);
    if (!id) throw platform::JsonError("segmentId is not a UUID: " + idText);
    return RawEmbedding{*id, floatsFromJson(json.member("embedding")), dateFromJson(json.member("timestamp"))};
}

}  // namespace kestrune::diarizer
