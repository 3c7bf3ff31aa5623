// The "vocab.json" of the Paraformer and SenseVoice sets: a JSON array of pieces (the id is the
// position) or an object whose keys are decimal ids ("+4", "-2"; other keys are skipped).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrune::asr {

// The pieces of a JSON object of strings keyed by decimal ids (written with a sign too: "+4";
// keys that are no integer are skipped). Throws std::invalid_argument with what is wrong for an
// id no model takes or one id given two pieces ("4" and "+4"), which each reader turns into its
// own error naming the file.
std::map<std::int64_t, std::string> idKeyedPieces(const nlohmann::json& object);

// Read errors (platform::FileError) pass on; any other shape, and text that is not JSON, throws
// ASRError "Failed to parse vocab.json (expected array or dict)"; ids that are no token ids
// throw ASRError "<file name>: <what is wrong>".
std::map<std::int64_t, std::string> readIdVocabulary(const std::filesystem::path& file);

}  // namespace kestrune::asr
