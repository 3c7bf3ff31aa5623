#include "app/transcription/engine_kind.hpp"

namespace quorvane::transcription {

std::optional<EngineKind> engineKind(std::string_view engineID) {
    if (engineID == whisperEngineID) return EngineKind::whisper;
    if (engineID == appleEngineID) return EngineKind::apple;
    return std::nullopt;
}

}  // namespace quorvane::transcription
