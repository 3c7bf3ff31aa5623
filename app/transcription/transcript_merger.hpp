#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/storage/transcript.hpp"
#include "app/transcription/raw_segment.hpp"

namespace quorvane::transcription {

// Turns the raw segments of a recording's two tracks into one transcript's
// segment list: splits the other side at speaker changes, marks what is not
// worth showing, orders both tracks by time and names the other side's
// speakers. Stateless; every operation is pure and may run on any thread.
//
// The job calls, in order: splitAtTurns (other side), merge, assignParticipants,
// and for the Whisper engine mainLanguage.
class TranscriptMerger {
public:
    using Segment = storage::Transcript::Segment;
    using Turn = storage::Transcript::Turn;

    // Texts the Whisper engine invents on silence, in normalized form.
    static const std::set<std::string>& stockPhrases();
    // The base of the allowed languages; the job adds its own language.
    static const std::set<std::string>& languages();

    // Lower-cased, "ё" read as "е", split at everything but letters, marks,
    // decimal digits and the apostrophe; a lone apostrophe is no word.
    static std::vector<std::string> normalizedWords(std::string_view text);

    // Both tracks as transcript segments with their drop reasons, stably
    // sorted by start (the other side first on equal starts). `others` must
    // already be split at turns.
    static std::vector<Segment> merge(const std::vector<RawSegment>& me, const std::vector<RawSegment>& others,
                                      bool filterHallucinations, const std::set<std::string>& languages);

    // Splits segments where the participant of their words (by word midpoint)
    // changes; a one-word piece at either end stays with its neighbour.
    static std::vector<RawSegment> splitAtTurns(const std::vector<RawSegment>& segments,
                                                const std::vector<Turn>& turns);

    // Gives every segment of the other side the participant whose turns
    // overlap it most, or the nearest turn within 1 s.
    static std::vector<Segment> assignParticipants(std::vector<Segment> segments, const std::vector<Turn>& turns);

    // The language code with the most shown speech.
    static std::optional<std::string> mainLanguage(const std::vector<Segment>& segments);

private:
    static RawSegment joined(const RawSegment& first, const RawSegment& second);
};

}  // namespace quorvane::transcription
