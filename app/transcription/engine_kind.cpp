#include "app/transcription/engine_kind.hpp"

namespace quorvane::transcription {

std::optional<EngineKind> engineKind(std::string_view engineID) {
    if (engineID == whisperEngineID) return EngineKind::whisper;
    if (engineID == appleEngineID) return EngineKind::apple;
    return std::nullopt;
}

std::string_view rawValue(EngineKind kind) {
    return kind == EngineKind::whisper ? "whisper" : "apple";
}

std::optional<EngineKind> engineKindFromRawValue(std::string_view text) {
    for (const auto kind : allEngineKinds) {
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

std::string_view engineID(EngineKind kind) {
    return kind == EngineKind::whisper ? whisperEngineID : appleEngineID;
}

std::string_view displayName(EngineKind kind) { return kind == EngineKind::whisper ? "Whisper" : "PocketSphinx"; }

}  // namespace quorvane::transcription
