#pragma once

// The audio a recording lacks, in the words every view uses: what the capture
// never received between a track's files (the sound server or the device was
// gone and the track went on in a new file), as the document places them, and
// what it dropped on the way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/storage/recording_meta.hpp"

namespace quorvane::library {

// Follows missingAudio()'s text wherever a recording shows it.
inline constexpr std::string_view missingAudioEndText =
    " couldn't be recorded: the sound server or the audio device stopped answering for a while. "
    "Recording went on when it came back.";
// Follows it instead when a track stopped receiving and no new file took over (a
// microphone unplugged for good, while the call runs or until its end).
inline constexpr std::string_view missingAtEndText =
    " couldn't be recorded: the sound server or the audio device stopped answering and didn't come back.";

// A gap of half a second or more between two files of a track; shorter ones are
// a restart's own latency.
struct AudioGap {
    const storage::RecordingMeta::Segment* before;
    const storage::RecordingMeta::Segment* after;
    double seconds;
};

// In playing order; none when the document does not place the files.
std::vector<AudioGap> gapsOf(const storage::RecordingMeta::Track& track);
// The seconds of all of them.
double missingSeconds(const storage::RecordingMeta::Track& track);
// The seconds `track`'s files end before `other`'s, when at least a stall's 2 s (the
// tracks of a call stop together); none when either's files are not placed.
double missingAtEnd(const storage::RecordingMeta::Track& track, const storage::RecordingMeta::Track& other);
// Both, the gaps and the end.
double missingSeconds(const storage::RecordingMeta::Track& track, const storage::RecordingMeta::Track& other);
// The text that follows missingAudio() for these tracks.
std::string_view missingAudioEnd(const storage::RecordingMeta::Track& system, const storage::RecordingMeta::Track& mic);

// "12 seconds of the other side's audio and 7 seconds of your microphone", naming
// each track with at least `least` seconds; none when neither has.
std::optional<std::string> audioOfTracks(double systemSec, double micSec, double least);
// The same words for the audio between the tracks' files.
std::optional<std::string> missingAudio(double systemSec, double micSec);
// What the recording's document says its tracks miss between their files.
std::optional<std::string> missingAudio(const storage::RecordingMeta& meta);

}  // namespace quorvane::library
