// One diarized segment's speaker embedding, kept with a speaker record. Plain value.
#pragma once

#include <vector>

#include "platform/base/date.hpp"
#include "platform/base/json_value.hpp"
#include "platform/base/uuid.hpp"

namespace kestrune::diarizer {

struct RawEmbedding {
    platform::Uuid segmentId;
    std::vector<float> embedding;  // unit length when made by make()
    platform::Date timestamp;

    // Stores the embedding L2-normalised, the rest unchanged.
    static RawEmbedding make(platform::Uuid segmentId, const std::vector<float>& embedding,
                             platform::Date timestamp);

    // {"segmentId", "embedding", "timestamp"}, every key required; values read as they stand.
    platform::JsonValue toJson() const;
    static RawEmbedding fromJson(const platform::JsonValue& json);
};

// Dates in our speaker records: seconds since the Unix epoch, so their order survives a round trip.
platform::JsonValue jsonDate(platform::Date date);
platform::Date dateFromJson(const platform::JsonValue& json);
// Float arrays as JSON numbers; reading refuses anything but numbers.
platform::JsonValue floatsToJson(const std::vector<float>& values);
std::vector<float> floatsFromJson(const platform::JsonValue& json);

}  // namespace kestrune::diarizer
