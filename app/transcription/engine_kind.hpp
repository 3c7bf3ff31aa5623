#pragma once

#include <array>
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

// In the order the settings offer them.
inline constexpr std::array<EngineKind, 2> allEngineKinds = {EngineKind::whisper, EngineKind::apple};

// The engine new transcriptions run on, stored as its raw value.
inline constexpr std::string_view defaultEngineKey = "QVNDefaultEngine";

// "whisper" or "apple": the stored preference value, the identity in lists
// and the word the queue's log lines use.
std::string_view rawValue(EngineKind kind);
// Exact match of a raw value; nullopt for any other text.
std::optional<EngineKind> engineKindFromRawValue(std::string_view rawValue);
// The id of the engine of that kind.
std::string_view engineID(EngineKind kind);
// The name the user reads: "Whisper", and "PocketSphinx" for the system engine.
std::string_view displayName(EngineKind kind);

}  // namespace quorvane::transcription
