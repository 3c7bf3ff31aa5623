#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/storage/recording_meta.hpp"
#include "app/transcription/engine_kind.hpp"

namespace quorvane::ui {

// The choices of a recording's transcript section, widget-free: which engine
// and language a new transcription uses, which run is shown, and how runs and
// languages are named.
struct TranscriptChoice {
    using Ref = storage::RecordingMeta::TranscriptRef;

    // The system engine when preferred; Whisper only once its model is there.
    static transcription::EngineKind engine(transcription::EngineKind preferred, bool whisperDownloaded);
    // The system engine knows English only; auto-detection counts as English.
    static bool systemEngineCanRun(const std::optional<std::string>& language);
    // The chosen run when the recording has it, else the newest; none without runs.
    static std::optional<Ref> shownRef(const std::vector<Ref>& refs, const std::optional<platform::Uuid>& selected);
    // "Whisper · English · <date>", "PocketSphinx · <date>", "<unknown id> · <date>".
    static std::string runTitle(const Ref& ref);
    // The English name of a language code, or the code itself.
    static std::string languageName(const std::string& code);
    // The engine a failed run is tried again with: its own, Whisper when unknown.
    static transcription::EngineKind retryEngine(const Ref& ref);
};

}  // namespace quorvane::ui
