#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.hpp"
#include "platform/base/json_value.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/base/time_zone.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::storage {

// The document "meta.json" of one recording folder: the recording's identity,
// its state and its tracks. Plain value; a change reaches others only by
// writing the file. Read it through RecordingStore::readMeta, which applies
// the version rule first.
struct RecordingMeta {
    enum class Status { recording, processing, done, failed };

    // Where one segment file sits on the recording's timeline.
    struct Segment {
        std::string file;
        double startSec = 0;
        double durationSec = 0;
        double sampleRate = 0;
        std::int64_t channels = 0;
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    struct Track {
        double sampleRate = 0;
        std::int64_t channels = 0;
        std::vector<std::string> segments;             // file names in playing order
        std::optional<std::vector<Segment>> segmentInfo;  // one per segment, when the writer knew them
        friend bool operator==(const Track&, const Track&) = default;
    };

    // One finished or failed transcription job.
    struct TranscriptRef {
        enum class Status { done, failed };
        platform::Uuid id;
        std::string engine;
        platform::Date createdAt;
        Status status = Status::done;
        std::optional<std::string> locale;
        std::optional<std::string> error;
        friend bool operator==(const TranscriptRef&, const TranscriptRef&) = default;
    };

    std::int64_t version = 1;  // kept as read on every rewrite
    platform::Uuid id;
    std::string title;
    platform::Date startedAt;
    std::optional<double> durationSec;
    Status status = Status::recording;
    double micOffsetSeconds = 0;  // > 0 when the microphone started after the system track
    Track system;
    Track mic;
    std::string outputDeviceUID;
    std::optional<std::vector<TranscriptRef>> transcripts;  // only grows, in the order jobs ended
    std::optional<std::string> group;
    // Why a track stopped before the recording did: its file could no longer be
    // written ("No space left on device (writing mic-002.caf)"). Absent otherwise.
    std::optional<std::string> systemWriteError;
    std::optional<std::string> micWriteError;

    friend bool operator==(const RecordingMeta&, const RecordingMeta&) = default;

    // "Call 2026-03-03 07:05": start in the given zone, Gregorian, 24-hour
    // clock, no seconds, whatever the user's language.
    static std::string defaultTitle(platform::Date startedAt, const platform::TimeZone& timeZone);

    // The output form of our documents (meta.json and the transcripts): pretty
    // printed with sorted keys; dates are written as whole-second ISO 8601.
    static platform::JsonWriteOptions encoder() { return platform::JsonWriteOptions::documents(); }

    platform::JsonValue toJson() const;
    // Strict: a missing required member, a wrong type, an unknown status, a
    // malformed date or UUID makes the whole document unreadable (JsonError).
    // Unknown members are ignored; null optional members read as absent.
    static RecordingMeta fromJson(const platform::JsonValue& json);
    // What of a damaged document still reads, member by member, over `base`: a
    // member of the wrong type is left out, not the others. A track's files stay
    // those of `base` (the folder's), and their places on the timeline are kept
    // only for the same files. The version and the status are not taken.
    static RecordingMeta salvaged(const platform::JsonValue& members, RecordingMeta base);

    // The bytes of "meta.json". Throws platform::JsonError, producing nothing,
    // when a number is not finite.
    std::string encoded() const;
    // Encodes and atomically replaces "meta.json" in `folder` (0600). Throws
    // platform::JsonError or platform::FileError; the old file then stays.
    void write(const std::filesystem::path& folder) const;
};

std::string_view statusText(RecordingMeta::Status status);
std::string_view statusText(RecordingMeta::TranscriptRef::Status status);

}  // namespace quorvane::storage
