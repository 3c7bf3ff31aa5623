// A compact immutable snapshot of a speaker record, the form in which speaker data leaves the
// database's owner for other threads. Equality by id and name, hashing by id.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date.hpp"

namespace kestrune::diarizer {

struct SendableSpeaker {
    const std::int64_t id;
    const std::string name;
    const float duration;
    const std::vector<float> mainEmbedding;
    const platform::Date createdAt;
    const platform::Date updatedAt;

    SendableSpeaker(std::int64_t id, std::string name, float duration, std::vector<float> mainEmbedding,
                    platform::Date createdAt, platform::Date updatedAt);

    // The name, or "Speaker #<id>" when it is empty.
    std::string label() const;

    friend bool operator==(const SendableSpeaker& a, const SendableSpeaker& b) {
        return a.id == b.id && a.name == b.name;
    }
};

}  // namespace kestrune::diarizer

template <>
struct std::hash<kestrune::diarizer::SendableSpeaker> {
    std::size_t operator()(const kestrune::diarizer::SendableSpeaker& speaker) const noexcept {
        return std::hash<std::int64_t>{}(speaker.id);
    }
};
