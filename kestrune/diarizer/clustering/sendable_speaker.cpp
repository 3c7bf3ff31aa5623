#include "kestrune/diarizer/clustering/sendable_speaker.hpp"

#include <functional>

#include "kestrune/diarizer/clustering/speaker.hpp"
#include "kestrune/shared/strict_integer.hpp"

namespace kestrune::diarizer {
namespace {

std::int64_t numericId(const std::string& id) {
    if (auto value = parseStrictInteger(id)) return *value;
    // Drop the sign bit so every hash has a non-negative value.
    return static_cast<std::int64_t>(std::hash<std::string>{}(id) & 0x7fffffffffffffffULL);
}

}  // namespace

SendableSpeaker::SendableSpeaker(std::int64_t id, std::string name, float duration, std::vector<float> mainEmbedding,
                                 platform::Date createdAt, platform::Date updatedAt)
    : id(id),
      name(std::move(name)),
      duration(duration),
      mainEmbedding(std::move(mainEmbedding)),
      createdAt(createdAt),
      updatedAt(updatedAt) {}

SendableSpeaker::SendableSpeaker(const Speaker& speaker)
    : SendableSpeaker(numericId(speaker.id), speaker.name, speaker.duration, speaker.currentEmbedding,
                      speaker.createdAt, speaker.updatedAt) {}

std::string SendableSpeaker::label() const { return name.empty() ? "Speaker #" + std::to_string(id) : name; }

}  // namespace kestrune::diarizer
