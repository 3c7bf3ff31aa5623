#pragma once

#include <optional>
#include <string_view>

namespace quorvane::transcription {

// The engine a job runs on: the Whisper engine or the system transcriber.
enum class EngineKind { whisper, apple };

// Engine ids as stored in transcripts and transcript references.
inline constexpr std::string_view whisperEngineID = "osmilune:large-v3-v20240930_turbo_632MB";
inline constexpr std::string_view appleEngineID = "apple-speechtranscriber";

// The kind that wrote a transcript, from its stored engine id; exact,
// case-sensitive match; nullopt for any other id.
std::optional<EngineKind> engineKind(std::string_view engineID);

}  // namespace quorvane::transcription
