// The "vocab.json" of the Paraformer and SenseVoice sets: a JSON array of pieces (the id is the
// position) or an object whose keys are decimal ids ("+4", "-2"; other keys are skipped).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace kestrune::asr {

// Read errors (platform::FileError) pass on; any other shape, and text that is not JSON, throws
// ASRError "Failed to parse vocab.json (expected array or dict)".
std::map<std::int64_t, std::string> readIdVocabulary(const std::filesystem::path& file);

}  // namespace kestrune::asr
