// Small hand-made description files for the tokenizer tests and the benchmark.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tarvenic/config/config.hpp"

namespace tarvenic::tokenizers::fixtures {

// The mark that stands for a space in SentencePiece-style vocabularies ("▁").
inline const std::string spaceMark = "\xE2\x96\x81";

// Parses JSON text into a configuration tree.
hub::Config tree(const std::string& json);

// A byte-level BPE description shaped like Whisper's: the 256 byte characters in the
// usual byte-to-unicode order as ids 0-255, merges that spell `words` left to right
// (each word given in byte-level form, "Ġ" for a leading space), then special tokens.
struct ByteLevelBpe {
    std::string tokenizerJson;
    std::string tokenizerConfigJson;
};
std::vector<std::string> defaultWords();
ByteLevelBpe byteLevelBpe(const std::vector<std::string>& words = defaultWords(), bool cleanUpSpaces = false);
// Ids of the special tokens of that fixture.
inline constexpr std::int64_t endOfText = 5000;
inline constexpr std::int64_t startOfTranscript = 5001;
inline constexpr std::int64_t noTimestamps = 5002;

// Text that fills about `bytes` bytes with ordinary English prose.
std::string englishText(std::size_t bytes);

// Writes one file of a test's model folder.
void writeFile(const std::filesystem::path& folder, const std::string& name, const std::string& contents);

}  // namespace tarvenic::tokenizers::fixtures
