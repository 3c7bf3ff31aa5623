// Small builders for the transcripts the storage tests make.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/storage/transcript.hpp"

namespace quorvane::storage::testing_fixtures {

using Speaker = Transcript::Speaker;
using People = std::vector<Transcript::Participant>;

inline Speaker me() { return Speaker::me(); }
inline Speaker others() { return Speaker::others(); }
inline Speaker p(std::int64_t number) { return Speaker::participant(number); }

inline Transcript::Segment phrase(Speaker speaker, double start, double end, std::string text = "words",
                                  std::optional<Transcript::DropReason> dropped = std::nullopt) {
    Transcript::Segment segment;
    segment.speaker = speaker;
    segment.start = start;
    segment.end = end;
    segment.text = std::move(text);
    segment.dropped = dropped;
    return segment;
}

inline Transcript::Participant person(std::int64_t number, double speechSec = 0,
                                      std::optional<std::string> name = std::nullopt,
                                      std::optional<std::string> suggestion = std::nullopt) {
    Transcript::Participant participant;
    participant.number = number;
    participant.speechSec = speechSec;
    participant.name = std::move(name);
    if (suggestion) participant.suggestion = Transcript::Participant::Suggestion{*suggestion, 0.8};
    return participant;
}

inline Transcript transcriptOf(std::vector<Transcript::Segment> segments,
                               std::optional<std::vector<Transcript::Participant>> participants = std::nullopt) {
    Transcript transcript;
    transcript.id = *platform::Uuid::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    transcript.engine = "apple-speechtranscriber";
    transcript.segments = std::move(segments);
    transcript.participants = std::move(participants);
    return transcript;
}

}  // namespace quorvane::storage::testing_fixtures
