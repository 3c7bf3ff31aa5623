// The edit operations of Transcript: the user's corrections of who said what
// and the library's renaming and forgetting of people.
#include <algorithm>

#include "app/storage/transcript.hpp"
#include "platform/base/text_compare.hpp"

namespace quorvane::storage {

bool Transcript::mergeParticipant(std::int64_t from, std::int64_t into) {
    if (from == into || !participants || participants->empty()) return false;
    const auto sourceIndex = indexOfParticipant(from);
    const auto targetIndex = indexOfParticipant(into);
    if (!sourceIndex || !targetIndex) return false;

    const Participant& source = (*participants)[*sourceIndex];
    Participant& target = (*participants)[*targetIndex];
    if (!target.hasName()) {
        if (source.hasName()) {
            target.name = source.name;
            target.suggestion.reset();
        } else if (!target.suggestion) {
            target.suggestion = source.suggestion;
        }
    }
    // The voice heard longer is the better fingerprint; on a tie the target's stays.
    if (source.embedding && (!target.embedding || target.speechSec < source.speechSec)) {
        target.embedding = source.embedding;
    }
    target.speechSec += source.speechSec;
    participants->erase(participants->begin() + static_cast<std::ptrdiff_t>(*sourceIndex));

    const Speaker merged = Speaker::participant(from);
    for (auto& segment : segments) {
        if (segment.speaker == merged) segment.speaker = Speaker::participant(into);
    }
    if (turns) {
        for (auto& turn : *turns) {
            if (turn.participant == from) turn.participant = into;
        }
    }
    return true;
}

bool Transcript::moveToOthers(Segment segment) {
    if (segment.speaker == Speaker::others()) return false;
    const auto found = std::ranges::find(segments, segment);
    if (found == segments.end()) return false;
    found->speaker = Speaker::others();
    if (!segment.speaker.isParticipant()) return true;

    const auto index = indexOfParticipant(segment.speaker.number());
    if (!index) return true;
    const bool stillSpeaks = std::ranges::any_of(segments, [&](const Segment& other) {
        return !other.dropped && other.speaker == segment.speaker;
    });
    if (stillSpeaks) {
        double& speechSec = (*participants)[*index].speechSec;
        speechSec -= segment.end - segment.start;
        if (!(speechSec >= 0)) speechSec = 0;  // also catches NaN
        return true;
    }
    // No visible phrase left: the participant goes, and its dropped phrases
    // fall to the other side so that none names a missing participant.
    participants->erase(participants->begin() + static_cast<std::ptrdiff_t>(*index));
    for (auto& other : segments) {
        if (other.speaker == segment.speaker) other.speaker = Speaker::others();
    }
    return true;
}

bool Transcript::renamePerson(const std::set<std::int64_t>& voices, std::string_view from, std::string_view to) {
    if (!participants) return false;
    bool changed = false;
    for (auto& participant : *participants) {
        if (voices.contains(participant.number) && participant.hasName() && *participant.name != to) {
            participant.name = std::string(to);
            changed = true;
        }
        if (participant.suggestion && platform::caseInsensitiveEquals(participant.suggestion->name, from) &&
            participant.suggestion->name != to) {
            participant.suggestion->name = std::string(to);
            changed = true;
        }
    }
    return changed;
}

bool Transcript::forgetPerson(const std::set<std::int64_t>& voices, std::string_view name) {
    if (!participants) return false;
    bool changed = false;
    for (auto& participant : *participants) {
        const bool linked = voices.contains(participant.number) ||
                            (participant.name && platform::caseInsensitiveEquals(*participant.name, name));
        if (linked && participant.embedding) {
            participant.embedding.reset();
            changed = true;
        }
        if (participant.suggestion && platform::caseInsensitiveEquals(participant.suggestion->name, name)) {
            participant.suggestion.reset();
            changed = true;
        }
    }
    return changed;
}

}  // namespace quorvane::storage
