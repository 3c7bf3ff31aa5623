#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::diarizer {

// One diarized stretch of one speaker, in seconds from the start of the audio.
struct TimedSpeakerSegment {
    std::string speakerId;
    float startTimeSeconds = 0;
    float endTimeSeconds = 0;
};

struct DiarizationResult {
    std::vector<TimedSpeakerSegment> segments;
    // Speaker id to that speaker's voice embedding, when the diarizer kept them.
    std::optional<std::map<std::string, std::vector<float>>> speakerDatabase;
};

}  // namespace kestrune::diarizer
