// One speaker segment of a diarizer timeline: a slot's run of speech between two model frames
// (end exclusive), with the mean activity over its speaking frames. Plain value.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "platform/base/uuid.hpp"

namespace kestrune::diarizer {

struct DiarizerSegment {
    platform::Uuid id = platform::Uuid::random();
    std::int64_t speakerIndex = 0;
    std::int64_t startFrame = 0;  // may be negative after padding
    std::int64_t endFrame = 0;
    bool isFinalized = false;
    float frameDurationSeconds = 0.08f;
    float activity = 0;

    DiarizerSegment() = default;
    DiarizerSegment(std::int64_t speakerIndex, std::int64_t startFrame, std::int64_t endFrame, bool finalized,
                    float frameDurationSeconds, float activity);
    // Times to frames rounding halves away from zero.
    static DiarizerSegment fromTimes(std::int64_t speakerIndex, float startTime, float endTime, bool finalized,
                                     float frameDurationSeconds, float activity);

    float startTime() const { return frameDurationSeconds * static_cast<float>(startFrame); }
    float endTime() const { return frameDurationSeconds * static_cast<float>(endFrame); }
    float duration() const { return frameDurationSeconds * static_cast<float>(endFrame - startFrame); }
    std::int64_t length() const { return endFrame - startFrame; }
    std::string speakerLabel() const { return "Speaker " + std::to_string(speakerIndex); }

    // Segments that only touch count as overlapping.
    bool overlaps(const DiarizerSegment& other) const {
        return other.endFrame >= startFrame && endFrame >= other.startFrame;
    }
    // Length-weighted activity of both, then the union of the two spans.
    void absorb(const DiarizerSegment& other);
    void extendEnd(std::int64_t frame);
    void extendStart(std::int64_t frame);

    // Equality and order by start, end and slot; id, flag and activity do not take part.
    friend bool operator==(const DiarizerSegment& a, const DiarizerSegment& b) {
        return a.startFrame == b.startFrame && a.endFrame == b.endFrame && a.speakerIndex == b.speakerIndex;
    }
    friend std::strong_ordering operator<=>(const DiarizerSegment& a, const DiarizerSegment& b) {
        if (auto order = a.startFrame <=> b.startFrame; order != 0) return order;
        if (auto order = a.endFrame <=> b.endFrame; order != 0) return order;
        return a.speakerIndex <=> b.speakerIndex;
    }
};

}  // namespace kestrune::diarizer
