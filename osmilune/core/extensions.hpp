// Small public utilities over the engine's result types and texts.
#pragma once

#include "osmilune/core/audio/audio_chunker.hpp"
#include "osmilune/core/transcription_result.hpp"
#include "osmilune/utilities/text_utilities.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace osmilune {

// Per outcome, in order: its results, or absent for a failure (the error is dropped).
std::vector<std::optional<std::vector<std::shared_ptr<TranscriptionResult>>>> toOptionalArrays(
    const std::vector<ChunkOutcome>& outcomes);

// Whether a segment starts exactly where `segment` does; no other field is compared, and a
// NaN start never matches.
bool contains(const std::vector<TranscriptionSegment>& segments, const TranscriptionSegment& segment);

// The absolute "file:///..." URL of a path, percent-encoded where a URL needs it.
std::string fileURLString(const std::filesystem::path& path);

}  // namespace osmilune
