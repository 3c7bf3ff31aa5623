#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/date.hpp"
#include "platform/base/json_value.hpp"
#include "platform/base/uuid.hpp"

namespace quorvane::storage {

// One transcription run of a recording: every phrase of both tracks, the
// participants the other side was split into and their speaker turns. Stored
// as "transcript-<ID>.json" in the recording folder. Plain value; a change
// reaches others only by writing the file again.
struct Transcript {
    // Who said a phrase. Its text form ("me", "others", "speaker_<n>") is
    // also its JSON value and the key by which speakers are ordered.
    class Speaker {
    public:
        enum class Kind { me, others, participant };

        static Speaker me() { return Speaker(Kind::me, 0); }
        static Speaker others() { return Speaker(Kind::others, 0); }
        // A participant of the other side; stored documents only hold n > 0.
        static Speaker participant(std::int64_t number) { return Speaker(Kind::participant, number); }

        // "me" and "others" exactly, or "speaker_" and a signed decimal
        // number greater than 0 ("speaker_007" and "speaker_+7" are 7);
        // nullopt for anything else.
        static std::optional<Speaker> parse(std::string_view text);

        Kind kind() const { return kind_; }
        bool isParticipant() const { return kind_ == Kind::participant; }
        // The participant number; 0 for me and others.
        std::int64_t number() const { return number_; }
        std::string text() const;

        friend bool operator==(const Speaker&, const Speaker&) = default;

    private:
        Speaker(Kind kind, std::int64_t number) : kind_(kind), number_(number) {}
        Kind kind_;
        std::int64_t number_;
    };

    // Why a phrase is hidden; a dropped phrase stays in the document.
    enum class DropReason { empty, sound, language, stock, echo };

    struct Segment {
        Speaker speaker = Speaker::others();
        double start = 0;  // seconds on the recording's timeline
        double end = 0;
        std::string text;
        std::optional<float> confidence;
        std::optional<std::string> language;
        std::optional<float> noSpeechProb;
        std::optional<DropReason> dropped;
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    struct Participant {
        // A name voice matching proposes and the user has not yet decided on.
        struct Suggestion {
            std::string name;
            double similarity = 0;  // cosine similarity to the person's stored voice
            friend bool operator==(const Suggestion&, const Suggestion&) = default;
        };

        std::int64_t number = 0;  // > 0, unique within the transcript
        std::optional<std::string> name;  // an empty name counts as none
        double speechSec = 0;
        std::optional<std::vector<float>> embedding;
        std::optional<Suggestion> suggestion;

        bool hasName() const { return name && !name->empty(); }
        friend bool operator==(const Participant&, const Participant&) = default;
    };

    struct Turn {
        std::int64_t participant = 0;
        double start = 0;
        double end = 0;
        friend bool operator==(const Turn&, const Turn&) = default;
    };

    platform::Uuid id;
    std::string engine;
    platform::Date createdAt;
    std::optional<std::string> locale;
    std::vector<Segment> segments;  // both tracks, dropped phrases included, by start
    // Absent and empty are distinct values and both survive a write; the
    // derived values and the edits treat them alike.
    std::optional<std::vector<Participant>> participants;
    std::optional<std::vector<Turn>> turns;

    friend bool operator==(const Transcript&, const Transcript&) = default;

    // "transcript-<UPPER-CASE ID>.json".
    static std::string fileName(const platform::Uuid& id);

    // The phrases without a drop reason, in document order. Everything that
    // shows or counts phrases uses these.
    std::vector<Segment> visibleSegments() const;

    // How the system shows a speaker: "Me", "Others", the participant's name,
    // its suggested name with "?", "Speaker <n>" when the other side has two
    // or more participants, else "Others".
    std::string label(const Speaker& speaker) const;

    platform::JsonValue toJson() const;
    // Strict: a missing or mistyped required member, an unknown speaker
    // ("Unknown speaker <text>") or drop reason, or a malformed date or UUID
    // makes the whole document unreadable (JsonError). Unknown members are
    // ignored; null optional members read as absent.
    static Transcript fromJson(const platform::JsonValue& json);
    static Transcript decode(std::string_view bytes);
    // Reads "transcript-<id>.json" in the recording folder. Throws
    // platform::FileError (as platform::readTextFile) or platform::JsonError.
    static Transcript read(const std::filesystem::path& folder, const platform::Uuid& id);

    // The bytes of the file, in the form of all our documents. Throws
    // platform::JsonError, producing nothing, when a number is not finite.
    std::string encoded() const;
    // Encodes and atomically replaces this transcript's file in `folder`
    // (0600). Throws platform::JsonError or platform::FileError; the earlier
    // file then stays as it was.
    void write(const std::filesystem::path& folder) const;

    // Edits. Each returns whether the document changed; when it returns false
    // the document is exactly as it was. The caller writes the file.

    // Merges participant `from` into participant `into`: seconds add up, the
    // target keeps its name (else takes the source's), the louder voice's
    // embedding wins, and every phrase and turn of `from` moves to `into`.
    bool mergeParticipant(std::int64_t from, std::int64_t into);
    // Gives the first phrase equal to `segment` to the other side as a whole.
    // A participant left without visible phrases is removed. Taken by value:
    // callers often pass a phrase of this very document.
    bool moveToOthers(Segment segment);
    // The person with voices `voices` is now called `to`: named participants
    // among `voices` and suggestions matching `from` (letter case ignored)
    // take the new name.
    bool renamePerson(const std::set<std::int64_t>& voices, std::string_view from, std::string_view to);
    // Removes the voice link to a person: the embeddings of `voices` and of
    // participants named `name`, and suggestions of `name`. Names stay.
    bool forgetPerson(const std::set<std::int64_t>& voices, std::string_view name);

private:
    // The index of the first participant with that number, which is the one
    // every operation acts on.
    std::optional<std::size_t> indexOfParticipant(std::int64_t number) const;
};

std::string_view dropReasonText(Transcript::DropReason reason);

}  // namespace quorvane::storage

template <>
struct std::hash<quorvane::storage::Transcript::Speaker> {
    std::size_t operator()(const quorvane::storage::Transcript::Speaker& speaker) const noexcept {
        return std::hash<std::int64_t>{}(speaker.number()) * 3 + static_cast<std::size_t>(speaker.kind());
    }
};
