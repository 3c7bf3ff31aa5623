#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/storage/transcript.hpp"
#include "app/ui/transcript/participant_control.hpp"

namespace quorvane::library {
class Library;
class LibraryDatabase;
}  // namespace quorvane::library

namespace quorvane::ui {

// The speaker corrections of one shown transcript, in one frame: edit a
// copy; when it changed, write it; show it; update the voice profiles; tell
// the library. A failed write changes nothing and sets `saveError`; a failed
// voice step sets `saveError` too, but the correction stands and the library
// still hears of it. Widget-free; main thread only.
//
//     TranscriptEditor editor(library, folder, transcript);
//     editor.onShow = [&] { rebuild(editor.transcript()); };
//     editor.saveName(2, "  Anna ");
class TranscriptEditor {
public:
    TranscriptEditor(library::Library& library, std::filesystem::path folder, storage::Transcript transcript);

    const storage::Transcript& transcript() const { return transcript_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The message of the last failed correction, until cleared.
    const std::optional<std::string>& saveError() const { return saveError_; }
    void clearSaveError() { saveError_.reset(); }

    // Called once a correction is written and is to be shown, and when a
    // correction failed (after `saveError` was set).
    std::function<void()> onShow;
    std::function<void()> onError;

    // The rename dialog's starting text: the participant's name, else its
    // suggested name, else empty.
    std::string draftName(std::int64_t number) const;
    // The dialog's "Rename": a text that trims to nothing removes the name.
    void saveName(std::int64_t number, std::string_view draft);
    // Merges into another participant already bearing the name (letter case
    // ignored), else names this one.
    void setName(std::int64_t number, const std::string& name);
    void update(std::int64_t number, const std::optional<std::string>& name);
    void merge(std::int64_t from, std::int64_t into);
    void accept(std::int64_t number);
    void reject(std::int64_t number);
    void moveToOthers(const storage::Transcript::Segment& segment);

    // The tags of the people behind the participants; empty without a
    // database or when the read fails.
    ParticipantTags readTags() const;

private:
    using VoiceStep = std::function<void(const library::LibraryDatabase&, const storage::Transcript& written)>;
    // The frame every correction goes through.
    void correct(const std::function<bool(storage::Transcript&)>& edit, std::string_view voiceMessage,
                 const VoiceStep& voices);
    void failed(std::string message);

    library::Library& library_;
    std::filesystem::path folder_;
    storage::Transcript transcript_;
    std::optional<std::string> saveError_;
};

}  // namespace quorvane::ui
